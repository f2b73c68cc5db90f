/*
 * Turns table rows into live objects. FighterFactory builds a body from the row's prefab, adds the
 * fighter and its three parts and asks SkillModule for a skill, which BoltSkillFactory makes.
 * Fighters and skills get their own copies of their rows, so they don't point into the table
 * assets.
 */
#include "samples/actors/SampleFactories.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "ormek/Modules/SkillModule/SkillDataBase.h"
#include "ormek/Modules/SkillModule/SkillModule.h"
#include "samples/actors/ActorSampleModule.h"
#include "samples/actors/BoltSkill.h"
#include "samples/actors/SampleFighter.h"
#include "samples/actors/SampleTables.h"

namespace sample {

void FighterFactory::Load(ormek::ModelBase*) {}

void FighterFactory::Create(int32_t Id, std::function<void(ormek::ActorBase*)> CallBack) {
    const SampleActorData* row = sample_->ActorData(Id);
    // Without a row or a body the callback is not called, so the caller's reference stays unset.
    if (!row) return;
    engine::GameObject* body = sample_->CreateObj("Prefab", row->Prefab);
    if (!body) return;
    auto* fighter = body->AddComponent<SampleFighter>();
    fighter->Load(std::make_shared<SampleActorData>(*row));

    auto attributes = fighter->AddComp<FighterAttributeComp>();
    attributes->maxHp = row->Hp;
    attributes->hp = row->Hp;
    fighter->AttributeComp = attributes;
    fighter->SkillReleaseComp = fighter->AddComp<FighterReleaseComp>();
    fighter->SkilllAcceptComp = fighter->AddComp<FighterAcceptComp>();
    // A skill that can't be made isn't fatal: Skills stays empty and Release returns false.
    if (row->SkillId != 0) {
        auto* skills = ormek::SkillModule::Instance();
        auto skill = skills ? skills->CreateSkill<BoltSkill>(fighter, row->SkillId) : nullptr;
        if (skill) {
            skill->damage = row->Damage;
            fighter->SkillReleaseComp->Skills.push_back(skill);
        }
    }
    // Init and the callback come last, when parts, hit points and skill are in place.
    fighter->Init();
    CallBack(fighter);
}

void BoltSkillFactory::Load(ormek::ModelBase*) {}

std::shared_ptr<ormek::SkillBase> BoltSkillFactory::Create(ormek::ActorBase* Actor, int32_t Id) {
    const ormek::SkillDataBase* row = sample_->SkillData(Id);
    if (!row) return nullptr;
    auto skill = std::make_shared<BoltSkill>();
    skill->Load(Actor, std::make_shared<ormek::SkillDataBase>(*row));
    // BoltBullet::Launch takes its objects from this pool, where ActorSampleModule::Start
    // registers the bolts.
    skill->pool = sample_->PoolComp;
    return skill;
}

} // namespace sample
