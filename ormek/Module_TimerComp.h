#pragma once
// A module's access to the timer module, in seconds, with the ids it started kept in Model_VP.
// Seconds become whole milliseconds: multiplied by 1000 and truncated toward zero (1.5 s ->
// 1500 ms, 0.0005 s -> 0 ms); intervals are passed through as milliseconds.
//
// Closing the component does not delete its timers; ClearVP does.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "ormek/ModelBase.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/TimerModule/TimerModule.h"

namespace ormek {

class Module_TimerComp : public ModelCompBase<> {
public:
    std::vector<uint32_t> Model_VP; // ids started through this component

    // Needs a running timer module: without one it logs "TimerModel User but No Load" and
    // stays unloaded (so its module never starts).
    void Load(ModelBase* module, const Args& agr) override;

    // A one-shot timer START seconds from now; the id, or 0 without a timer module.
    uint32_t VP(float start, std::function<void()> handler);
    // START in seconds, INTERVAL in milliseconds.
    uint32_t VP(float start, int32_t interval, std::function<void()> handler);
    template <class T>
    uint32_t VP(float start, int32_t interval, std::type_identity_t<std::function<void(T)>> handler,
                T value) {
        auto* timers = TimerModule::Instance();
        if (!timers) return 0;
        uint32_t id = timers->AddTimer<T>(ToMilliseconds(start), interval, std::move(handler),
                                          std::move(value));
        Model_VP.push_back(id);
        return id;
    }
    // Deletes every timer listed, in order, and empties the list.
    void ClearVP();
    // Drops a fired timer's id from the list; an id that is not listed logs an error.
    void ModelTimerExecutionComplete(uint32_t CompleteId);

    static uint32_t ToMilliseconds(float seconds);
};

template <class T>
uint32_t ModelBase::VP(float start, int32_t interval,
                       std::type_identity_t<std::function<void(T)>> handler, T value) {
    if (!TimerComp) {
        LogMissingComp(ModuleName, "TimerComp");
        return 0;
    }
    return TimerComp->template VP<T>(start, interval, std::move(handler), std::move(value));
}

} // namespace ormek
