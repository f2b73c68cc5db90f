/*
 * Forwards timer calls and the frame tick to the data component, which holds the queue and the
 * clock; until Load has added it, they do nothing.
 */
#include "ormek/Modules/TimerModule/TimerModule.h"


namespace ormek {

// The one instantiation behind the extern template declaration in TimerModuleDataComp.h, placed
// where TimerModule is a complete type.
template class ModelCompBase<TimerModule>;

void TimerModule::Load(const Args& agr) {
    DataComp = AddComp<TimerModuleDataComp>();
    ManagerContorBase<TimerModule>::Load(agr);
}

void TimerModule::Update(float) {
    if (DataComp) DataComp->Tick();
}

uint32_t TimerModule::AddTimer(uint32_t start, std::function<void()> handler) {
    return Add(start, 0, std::make_shared<TimerData<>>(std::move(handler)));
}

uint32_t TimerModule::AddTimer(uint32_t start, int32_t interval, std::function<void()> handler) {
    return Add(start, interval, std::make_shared<TimerData<>>(std::move(handler)));
}

uint32_t TimerModule::Add(uint32_t start, int32_t interval, std::shared_ptr<TimerDataBase> entry) {
    // Ids are counted up from 1, so 0 can mean that no timer was added.
    if (!DataComp) return 0;
    return DataComp->AddTimer(start, interval, std::move(entry));
}

void TimerModule::DelTimer(uint32_t timerId) {
    if (DataComp) DataComp->DelTimer(timerId);
}

void TimerModule::Reset() {
    if (DataComp) DataComp->Reset();
}

} // namespace ormek
