#include "ormek/Modules/EventModule/EventModule.h"

#include "ormek/ModuleRegistry.h"

namespace ormek {

template class ModelCompBase<EventModule>;
ORMEK_REGISTER_MODULE(ormek::EventModule);

void EventModule::Load(const Args& agr) {
    ManagerContorBase<EventModule>::Load(agr);
    DataComp = AddComp<EventModuleDataComp>();
}

void EventModule::Close() {
    ManagerContorBase<EventModule>::Close();
    DataComp.reset();
}

} // namespace ormek
