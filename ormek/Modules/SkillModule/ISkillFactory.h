#pragma once
// What a game registers with the skill module per skill type. Load runs once per registration
// with the module; Create makes the skill with that id for the actor, at once.
#include <cstdint>
#include <memory>

namespace ormek {

class ModelBase;
class ActorBase;
class SkillBase;

class ISkillFactory {
public:
    virtual ~ISkillFactory() = default;
    virtual void Load(ModelBase* Model) = 0;
    virtual std::shared_ptr<SkillBase> Create(ActorBase* Actor, int32_t Id) = 0;
};

} // namespace ormek
