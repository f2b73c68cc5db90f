/*
 * Starts timers in the timer module and records their ids in Model_VP, so that a module can cancel
 * its own as a group. An id stays listed until ModelTimerExecutionComplete or ClearVP removes it.
 * Load empties the list, so timers are started after it.
 */
#include "ormek/Module_TimerComp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "ormek/TypeName.h"

namespace ormek {

void Module_TimerComp::Load(ModelBase* module, const Args&) {
    if (!TimerModule::Instance()) {
        engine::Debug::LogError("TimerModel User but No Load");
        return;
    }
    Model_VP.clear();
    MyModule = module;
    State = ModelCompBaseState::LoadEnd;
    if (MyModule) MyModule->LoadEnd();
}

uint32_t Module_TimerComp::ToMilliseconds(float seconds) {
    double ms = std::trunc(double(seconds * 1000.0f));
    // Written as a negated test because NaN fails every comparison; with "ms <= 0" it would reach
    // the cast below, which is undefined for it.
    if (!(ms > 0)) return 0; // negative and NaN: at once
    // Caps what does not fit: 5000000 s is 5000000000 ms and becomes 4294967295.
    if (ms >= double(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return uint32_t(ms);
}

uint32_t Module_TimerComp::VP(float start, std::function<void()> handler) {
    auto* timers = TimerModule::Instance();
    if (!timers) return 0;
    // The interval 0 is what makes this timer one-shot.
    uint32_t id = timers->AddTimer(ToMilliseconds(start), 0, std::move(handler));
    Model_VP.push_back(id);
    return id;
}

uint32_t Module_TimerComp::VP(float start, int32_t interval, std::function<void()> handler) {
    auto* timers = TimerModule::Instance();
    if (!timers) return 0;
    uint32_t id = timers->AddTimer(ToMilliseconds(start), interval, std::move(handler));
    Model_VP.push_back(id);
    return id;
}

void Module_TimerComp::ClearVP() {
    if (auto* timers = TimerModule::Instance())
        for (uint32_t id : Model_VP)
            timers->DelTimer(id);
    // The list is emptied even when no timer module runs, since its ids are then of no use.
    Model_VP.clear();
}

void Module_TimerComp::ModelTimerExecutionComplete(uint32_t CompleteId) {
    auto it = std::find(Model_VP.begin(), Model_VP.end(), CompleteId);
    if (it != Model_VP.end()) {
        Model_VP.erase(it);
        return;
    }
    engine::Debug::LogError("ModelTimer Complete a No Keep Timer -- ModelName:" +
                            FullTypeName(typeid(*this)));
}

} // namespace ormek
