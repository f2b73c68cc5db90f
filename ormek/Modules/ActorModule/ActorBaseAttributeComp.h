#pragma once
// The attribute part of an actor. The base keeps no values: SetAttribute only tells every
// registered listener which attribute changed, GetAttribute returns nothing. Concrete actors
// override both to keep their values and call the base SetAttribute to notify.
#include <any>
#include <cstdint>
#include <vector>

#include "ormek/Delegate.h"
#include "ormek/Modules/ActorModule/ActorCompBase.h"

namespace ormek {

// Told the type of the attribute that changed.
using ActorAttributeChanage = Delegate<void(uint8_t)>;

template <class A = void> class ActorBaseAttributeComp;

template <> class ActorBaseAttributeComp<void> : public ActorCompBase<> {
public:
    // The registered listeners, in registration order.
    std::vector<ActorAttributeChanage> AttributeChanage;

    void RegisterChanageEvent(ActorAttributeChanage _AttributeChanage);
    void UnRegisterChanageEvent(const ActorAttributeChanage& _AttributeChanage);

    virtual void SetAttribute(uint8_t _AttributeType, std::any _Value);
    virtual std::any GetAttribute(uint8_t _AttributeType);
};

// The same with the owner typed as the concrete actor class A (empty for another class).
template <class A> class ActorBaseAttributeComp : public ActorBaseAttributeComp<void> {
public:
    engine::Ref<A> Actor;
    void Load(ActorBase* _Actor, const Args& _Agr) override {
        ActorBaseAttributeComp<void>::Load(_Actor, _Agr);
        Actor = dynamic_cast<A*>(_Actor);
    }
};

} // namespace ormek
