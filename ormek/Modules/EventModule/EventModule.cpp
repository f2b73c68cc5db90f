#include "ormek/Modules/EventModule/EventModule.h"

#include "ormek/ModuleRegistry.h"

namespace ormek {

ORMEK_REGISTER_MODULE(ormek::EventModule);

void EventModule::Load(const Args& agr) {
    ManagerContorBase<EventModule>::Load(agr);
    DataComp = AddComp<EventModuleDataComp>();
}

} // namespace ormek
