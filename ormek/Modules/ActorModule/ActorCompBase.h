#pragma once
// A part of an actor: attributes, skill release, skill acceptance, a state machine, or a game's
// own. The actor loads it when it is added, initialises it with the actor, updates it every
// frame and destroys it when it is removed or the actor goes.
//
// ActorCompBase<A> also keeps the owner typed as the concrete actor class A; it is empty when
// the owner is of another class.
#include "engine/core/Object.h"
#include "ormek/Args.h"

namespace ormek {

class ActorBase;

template <class A = void> class ActorCompBase;

template <> class ActorCompBase<void> {
public:
    virtual ~ActorCompBase() = default;

    // The owning actor; reads as null once its scene object is gone.
    engine::Ref<ActorBase> Actor;

    virtual void Load(ActorBase* _Actor, const Args& _Agr);
    virtual void Init() {}
    virtual void Updata(float time) { (void)time; }
    virtual void Destroy() {}
};

template <class A> class ActorCompBase : public ActorCompBase<void> {
public:
    engine::Ref<A> Actor;

    void Load(ActorBase* _Actor, const Args& _Agr) override {
        ActorCompBase<void>::Load(_Actor, _Agr);
        Actor = dynamic_cast<A*>(_Actor);
    }
};

} // namespace ormek
