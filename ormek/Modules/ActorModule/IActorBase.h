#pragma once
// What every actor offers, in the order of its life: configure, initialise its components, add
// and remove components, destroy.
#include <memory>

#include "ormek/Args.h"

namespace ormek {

class ActorDataBase;
template <class A> class ActorCompBase;

class IActorBase {
public:
    virtual ~IActorBase() = default;
    virtual void Load(std::shared_ptr<ActorDataBase> _Config) = 0;
    virtual void Init() = 0;
    virtual void RemoveComp(const std::shared_ptr<ActorCompBase<void>>& Comp) = 0;
    virtual void Destroy() = 0;
};

} // namespace ormek
