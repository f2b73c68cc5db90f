#pragma once
// The actor module: actors made by the factories a game registers per actor type. An actor id
// carries its type: the factory is chosen by id / 10000, so actor 10003 belongs to type 1.
//
//   ActorModule::Instance()->RegisterActor(1, std::make_shared<SoldierFactory>());
//   ActorModule::Instance()->CreateActor<Soldier>(10003, [](Soldier* s) { ... });
#include <cstdint>
#include <functional>
#include <memory>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/ActorModule/ActorBase.h"
#include "ormek/Modules/ActorModule/IActorFactory.h"

namespace ormek {

class ActorModuleFactoryComp;

class ActorModule : public ManagerContorBase<ActorModule> {
public:
    std::shared_ptr<ActorModuleFactoryComp> FactoryComp;

    using ManagerContorBase<ActorModule>::Load;
    // Adds the resource component and the factory component, then loads as every module does.
    void Load(const Args& agrs) override;

    void RegisterActor(int32_t ActorType, std::shared_ptr<IActorFactory> ActorFactory);

    // Makes the actor ACTORID; CALLBACK receives it as class A (nullptr when the factory made
    // another class). An unregistered type logs "角色工厂没有注册 = " + the type and CALLBACK
    // is never called.
    template <class A> void CreateActor(int32_t ActorId, std::function<void(A*)> CallBack) {
        CreateActorBase(ActorId, [CallBack = std::move(CallBack)](ActorBase* actor) {
            if (CallBack) CallBack(dynamic_cast<A*>(actor));
        });
    }
    // The same, handing DATA through to CALLBACK.
    template <class A, class D>
    void CreateActor(int32_t ActorId, D Data, std::function<void(A*, D)> CallBack) {
        CreateActorBase(ActorId,
                        [Data = std::move(Data), CallBack = std::move(CallBack)](ActorBase* actor) {
                            if (CallBack) CallBack(dynamic_cast<A*>(actor), Data);
                        });
    }

private:
    void CreateActorBase(int32_t ActorId, std::function<void(ActorBase*)> CallBack);
};

} // namespace ormek
