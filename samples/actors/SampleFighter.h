#pragma once
// A fighter of the sample: an actor assembled from three parts. Its attributes keep the
// hit points (attribute kHp); its release part fires its skill when the skill is ready; its
// accept part takes the bolts that hit it, loses their damage and shows a hit effect.
#include <any>
#include <memory>

#include "ormek/Modules/ActorModule/ActorBase.h"
#include "ormek/Modules/ActorModule/ActorBaseAttributeComp.h"
#include "ormek/Modules/ActorModule/AtcorBaseSkillReleaseComp.h"

namespace sample {

class SampleActorData;

class SampleFighter : public ormek::ActorBase {
public:
    static constexpr uint8_t kHp = 1;
    static constexpr int32_t kHitEffect = 1;

    const SampleActorData* Data() const;
    float Hp() const;
};

class FighterAttributeComp : public ormek::ActorBaseAttributeComp<SampleFighter> {
public:
    float hp = 0;
    float maxHp = 0;
    // Keeps kHp (a float, never below zero), then tells the listeners.
    void SetAttribute(uint8_t _AttributeType, std::any _Value) override;
    std::any GetAttribute(uint8_t _AttributeType) override;
};

class FighterReleaseComp : public ormek::AtcorBaseSkillReleaseComp<SampleFighter> {
public:
    // Releases the first skill when it is ready; false while it is busy or cooling down.
    bool Release(const ormek::Args& _Agr) override;
};

class FighterAcceptComp : public ormek::AtcorBaseSkillAcceptComp<SampleFighter> {
public:
    void Accept(ormek::BulletBase<void>* Bullet) override;
};

} // namespace sample
