#include "ormek/Modules/ActorModule/ActorModule.h"

#include <string>

#include "engine/core/Debug.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/ActorModule/ActorModuleFactoryComp.h"

namespace ormek {

void ActorModule::Load(const Args& agrs) {
    ResourceComp = AddComp<Module_ResourceComp>();
    if (!FactoryComp) FactoryComp = std::make_shared<ActorModuleFactoryComp>();
    AddComp(FactoryComp);
    ManagerContorBase<ActorModule>::Load(agrs);
}

void ActorModule::RegisterActor(int32_t ActorType, std::shared_ptr<IActorFactory> ActorFactory) {
    // Registration before the module loads is kept by a component made for it now, so the
    // module's own Load finds it (the factories then load with the component).
    if (!FactoryComp) FactoryComp = std::make_shared<ActorModuleFactoryComp>();
    FactoryComp->RegisterActor(ActorType, std::move(ActorFactory));
}

void ActorModule::CreateActorBase(int32_t ActorId, std::function<void(ActorBase*)> CallBack) {
    int32_t type = ActorId / 10000;
    IActorFactory* factory = FactoryComp ? FactoryComp->Find(type) : nullptr;
    if (!factory) {
        engine::Debug::LogError("角色工厂没有注册 = " + std::to_string(type));
        return;
    }
    factory->Create(ActorId, std::move(CallBack));
}

} // namespace ormek
