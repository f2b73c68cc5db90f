/*
 * Ties the data component to the module's life: added after the base load, dropped after the base
 * close.
 */
#include "ormek/Modules/EventModule/EventModule.h"


namespace ormek {

template class ModelCompBase<EventModule>;

void EventModule::Load(const Args& agr) {
    ManagerContorBase<EventModule>::Load(agr);
    DataComp = AddComp<EventModuleDataComp>();
}

void EventModule::Close() {
    ManagerContorBase<EventModule>::Close();
    DataComp.reset();
}

} // namespace ormek
