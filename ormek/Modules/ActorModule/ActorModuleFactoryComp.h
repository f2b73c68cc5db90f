#pragma once
// The actor factories by actor type (see ModuleFactoryCompBase for when they load).
#include <cstdint>
#include <memory>

#include "ormek/Modules/ActorModule/IActorFactory.h"
#include "ormek/Modules/ActorModule/ModuleFactoryCompBase.h"

namespace ormek {

class ActorModule;

class ActorModuleFactoryComp : public ModuleFactoryCompBase<ActorModule, IActorFactory> {
public:
    OrderedMap<int32_t, std::shared_ptr<IActorFactory>>& ActorModelFactorys = Factorys;

    void RegisterActor(int32_t ActorType, std::shared_ptr<IActorFactory> ActorFactory) {
        Register(ActorType, std::move(ActorFactory));
    }
};

} // namespace ormek
