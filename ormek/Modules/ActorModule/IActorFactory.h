#pragma once
// What a game registers with the actor module per actor type. Load runs once per registration
// with the module, when the module loads (or at once when it already has). Create makes the
// actor with that id and reports it through CallBack when it is ready, possibly frames later
// (after loading its assets).
#include <cstdint>
#include <functional>

namespace ormek {

class ModelBase;
class ActorBase;

class IActorFactory {
public:
    virtual ~IActorFactory() = default;
    virtual void Load(ModelBase* Model) = 0;
    virtual void Create(int32_t Id, std::function<void(ActorBase*)> CallBack) = 0;
};

} // namespace ormek
