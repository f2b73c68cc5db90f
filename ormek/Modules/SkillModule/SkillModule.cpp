/*
 * Passes skill creation to the factory registered for the skill's type, and effect creation to the
 * effect component. RegisterSkill may run before or after Load, since whichever comes first makes
 * the factory component and the other reuses it. Effects work only after Load, which is where
 * their component is made.
 */
#include "ormek/Modules/SkillModule/SkillModule.h"

#include <string>

#include "engine/core/Debug.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/SkillModule/SkillModuleEffectManagerComp.h"
#include "ormek/Modules/SkillModule/SkillModuleFactoryComp.h"

namespace ormek {

void SkillModule::Load(const Args& _Agr) {
    ResourceComp = AddComp<Module_ResourceComp>();
    // Factories registered before the module loads wait in a component made for them.
    if (!SkillFactoryComp) SkillFactoryComp = std::make_shared<SkillModuleFactoryComp>();
    AddComp(SkillFactoryComp);
    EffectManagerComp = AddComp<SkillModuleEffectManagerComp>();
    ManagerContorBase<SkillModule>::Load(_Agr);
}

void SkillModule::RegisterSkill(int32_t SkillType, std::shared_ptr<ISkillFactory> SkillFactory) {
    if (!SkillFactoryComp) SkillFactoryComp = std::make_shared<SkillModuleFactoryComp>();
    SkillFactoryComp->RegisterSkill(SkillType, std::move(SkillFactory));
}

std::shared_ptr<SkillBase> SkillModule::CreateSkillBase(ActorBase* Actor, int32_t Id) {
    // Integer division drops the last four digits: 30007 and 39999 both give type 3, and ids below
    // 10000 give type 0.
    ISkillFactory* factory = SkillFactoryComp ? SkillFactoryComp->Find(Id / 10000) : nullptr;
    if (!factory) {
        engine::Debug::LogError("技能工厂没有注册 = " + std::to_string(Id));
        return nullptr;
    }
    return factory->Create(Actor, Id);
}

engine::GameObject* SkillModule::CreateEffect(int32_t EffectId, engine::Transform* Parent) {
    if (!EffectManagerComp) {
        LogMissingComp(ModuleName, "EffectManagerComp");
        return nullptr;
    }
    return EffectManagerComp->CreateEffect(EffectId, Parent);
}

} // namespace ormek
