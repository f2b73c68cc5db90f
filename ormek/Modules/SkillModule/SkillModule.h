#pragma once
// The skill module: skills made by the factories a game registers per skill type (the skill id
// / 10000, so skill 30007 belongs to type 3), and effect templates cached by effect id.
#include <cstdint>
#include <memory>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/SkillModule/ISkillFactory.h"
#include "ormek/Modules/SkillModule/SkillBase.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

namespace ormek {

class SkillModuleFactoryComp;
class SkillModuleEffectManagerComp;

class SkillModule : public ManagerContorBase<SkillModule> {
public:
    std::shared_ptr<SkillModuleFactoryComp> SkillFactoryComp;
    std::shared_ptr<SkillModuleEffectManagerComp> EffectManagerComp;

    using ManagerContorBase<SkillModule>::Load;
    // Adds the resource, factory and effect components, then loads as every module does.
    void Load(const Args& _Agr) override;

    void RegisterSkill(int32_t SkillType, std::shared_ptr<ISkillFactory> SkillFactory);

    // The skill ID for ACTOR as class S; nullptr when the factory makes another class, and
    // with the error "技能工厂没有注册 = " + the skill id when its type has no factory.
    template <class S> std::shared_ptr<S> CreateSkill(ActorBase* Actor, int32_t ActorId) {
        return std::dynamic_pointer_cast<S>(CreateSkillBase(Actor, ActorId));
    }

    // A copy of effect EFFECTID under PARENT; see SkillModuleEffectManagerComp.
    engine::GameObject* CreateEffect(int32_t EffectId, engine::Transform* Parent);

private:
    std::shared_ptr<SkillBase> CreateSkillBase(ActorBase* Actor, int32_t Id);
};

} // namespace ormek
