/*
 * Sets up the sample scene in one pass of Start: stage, bolt pool, factories, two fighters, then
 * car and HUD. The fighters arrive through callbacks from the factories, which read their rows
 * through ActorData and SkillData. After that the HUD calls Fire and reads the fighter references,
 * while the car's ground events push their state into the HUD.
 */
#include "samples/actors/ActorSampleModule.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "ormek/Module_GameObjectPool.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Modules/ActorModule/ActorModule.h"
#include "ormek/Modules/EntitySys/EntityMovementComp.h"
#include "ormek/Modules/SkillModule/SkillModule.h"
#include "samples/actors/BoltSkill.h"
#include "samples/actors/SampleFactories.h"
#include "samples/actors/SampleFighter.h"
#include "samples/actors/SampleHud.h"
#include "samples/actors/SampleTables.h"

namespace sample {

namespace {
constexpr int32_t kFighterType = 1;
constexpr int32_t kBoltSkillType = 1;
} // namespace

void ActorSampleModule::Load(const ormek::Args& agr) {
    ResourceComp = AddComp<ormek::Module_ResourceComp>();
    PoolComp = AddComp<ormek::Module_GameObjectPool>();
    ManagerContorBase<ActorSampleModule>::Load(agr);
}

// The row belongs to the table asset; FighterFactory copies it before keeping it.
const SampleActorData* ActorSampleModule::ActorData(int32_t Id) {
    auto table = LoadAsset<SampleActorTable>("Data", "SampleActorTable");
    return table ? table->GetData(Id) : nullptr;
}

const ormek::SkillDataBase* ActorSampleModule::SkillData(int32_t Id) {
    auto table = LoadAsset<SampleSkillTable>("Data", "SampleSkillTable");
    return table ? table->GetData(Id) : nullptr;
}

void ActorSampleModule::Start(const ormek::Args& agr) {
    ManagerContorBase<ActorSampleModule>::Start(agr);
    auto* actors = ormek::ActorModule::Instance();
    auto* skills = ormek::SkillModule::Instance();
    if (!actors || !skills) {
        engine::Debug::LogError("ActorSampleModule: start ActorModule and SkillModule first");
        return;
    }
    if (!CreateObj("Prefab", "SampleStage")) return;

    // New bolts start inactive, the state in which BoltBullet::Destroy returns them; Launch places
    // a bolt before turning it on.
    PoolComp->RegisterPool<engine::GameObject>(BoltSkill::kPool, [this] {
        engine::GameObject* bolt = CreateObj("Prefab", "Bolt");
        if (bolt) bolt->SetActive(false);
        return bolt;
    });
    // Both factories are registered before the first CreateActor, because making a fighter with a
    // skill also asks for a bolt skill.
    skills->RegisterSkill(kBoltSkillType, std::make_shared<BoltSkillFactory>(this));
    actors->RegisterActor(kFighterType, std::make_shared<FighterFactory>(this));
    actors->CreateActor<SampleFighter>(kArcherId, [this](SampleFighter* f) { archer = f; });
    actors->CreateActor<SampleFighter>(kDummyId, [this](SampleFighter* f) { dummy = f; });
    // FighterFactory::Create skips its callback when the row or body is missing, which leaves the
    // reference empty. Without both fighters, no car or HUD is made either.
    if (!archer || !dummy) return;
    archer->transform()->SetPosition({-3, 0, 0});
    dummy->transform()->SetPosition({3, 0, 0});
    // The target is set only here, since the archer's skill is made before the dummy exists.
    auto& archerSkills = archer->SkillReleaseComp->Skills;
    if (!archerSkills.empty())
        if (auto bolt = std::dynamic_pointer_cast<BoltSkill>(archerSkills[0]))
            bolt->target = dummy.get();

    if (engine::GameObject* carObject = CreateObj("Prefab", "Car")) {
        carObject->transform()->SetPosition({0, 1.2f, -5});
        car = carObject->GetComponent<ormek::EntityMovementComp>();
    }
    if (engine::GameObject* hudObject = CreateObj("Prefab", "SampleHud"))
        hud = hudObject->GetComponent<SampleHud>();
    if (car) {
        // The handlers test hud when an event fires, so the car still logs without a HUD.
        car->OnBecomeGrounded.Add([this] {
            engine::Debug::Log("Car: grounded");
            if (hud) hud->SetCarGrounded(true);
        });
        car->OnBecomeAirborne.Add([this] {
            engine::Debug::Log("Car: airborne");
            if (hud) hud->SetCarGrounded(false);
        });
    }
}

bool ActorSampleModule::Fire() {
    if (!archer || !archer->SkillReleaseComp) return false;
    return archer->SkillReleaseComp->Release({});
}

} // namespace sample
