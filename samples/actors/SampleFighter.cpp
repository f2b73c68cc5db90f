/*
 * Connects firing and being hit. Release starts the first skill, whose bolt later reaches the
 * target's Accept; that subtracts the damage from Hp and stores the result through SetAttribute,
 * from where GetAttribute and Hp read it back.
 */
#include "samples/actors/SampleFighter.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "ormek/Modules/SkillModule/SkillBase.h"
#include "ormek/Modules/SkillModule/SkillModule.h"
#include "samples/actors/BoltSkill.h"
#include "samples/actors/SampleTables.h"

namespace sample {

const SampleActorData* SampleFighter::Data() const {
    return dynamic_cast<const SampleActorData*>(Config.get());
}

// A missing attribute part or an empty std::any reads as 0.
float SampleFighter::Hp() const {
    std::any hp = AttributeComp ? AttributeComp->GetAttribute(kHp) : std::any();
    return hp.has_value() ? std::any_cast<float>(hp) : 0.0f;
}

void FighterAttributeComp::SetAttribute(uint8_t _AttributeType, std::any _Value) {
    // The any_cast needs exactly a float; an int or double throws std::bad_any_cast. With 5 hit
    // points left, a bolt of 10 gives -5, kept as 0. Setting hp before the base call lets a
    // listener that reads Hp() see the new value.
    if (_AttributeType == SampleFighter::kHp) hp = std::max(0.0f, std::any_cast<float>(_Value));
    ActorBaseAttributeComp<SampleFighter>::SetAttribute(_AttributeType, std::move(_Value));
}

std::any FighterAttributeComp::GetAttribute(uint8_t _AttributeType) {
    if (_AttributeType == SampleFighter::kHp) return hp;
    return {};
}

bool FighterReleaseComp::Release(const ormek::Args& _Agr) {
    // NoRelease is the ready state; a call during release or cool-down stops here.
    if (Skills.empty() || !Skills[0] || Skills[0]->State != ormek::SkillState::NoRelease)
        return false;
    AtcorBaseSkillReleaseComp<SampleFighter>::Release(_Agr);
    Skills[0]->Release(_Agr);
    return true;
}

void FighterAcceptComp::Accept(ormek::BulletBase<void>* Bullet) {
    SampleFighter* fighter = Actor.get();
    auto* bolt = dynamic_cast<BoltBullet*>(Bullet);
    if (!fighter || !bolt || !fighter->AttributeComp) return;
    fighter->AttributeComp->SetAttribute(SampleFighter::kHp, fighter->Hp() - bolt->damage);
    // Effects live one second.
    if (auto* skills = ormek::SkillModule::InstanceOrNull())
        if (engine::GameObject* spark =
                skills->CreateEffect(SampleFighter::kHitEffect, fighter->transform()))
            engine::Destroy(spark, 1.0f);
}

} // namespace sample
