// The actors sample played headless with scripted keys: a bolt flies and hits, the dummy loses
// the bolt's damage, the skill cools down and refuses to fire meanwhile, bolt objects come
// back from the pool, and the car drives, hops and lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "ormek/Modules/ActorModule/ActorDataBase.h"
#include "ormek/Modules/ActorModule/AtcorBaseSkillReleaseComp.h"
#include "ormek/Modules/SkillModule/SkillBase.h"
#include "samples/actors/BoltSkill.h"
#include "tests/samples/actors/SampleStage.h"

using ActorsSample = sampletest::SampleStage;

using sample::SampleFighter;

namespace {

int CountNamed(engine::Transform* root, const std::string& name) {
    int n = root->gameObject()->name == name ? 1 : 0;
    for (int i = 0; i < root->childCount(); ++i)
        n += CountNamed(root->GetChild(i), name);
    return n;
}

int CountInScene(const std::string& name) {
    int n = 0;
    for (auto* root : engine::SceneManager::GetActiveScene().GetRootGameObjects())
        n += CountNamed(root->transform(), name);
    return n;
}

} // namespace

TEST_F(ActorsSample, BoltsHitTheDummyOncePerCoolDown) {
    Boot();
    SampleFighter* archer = sample->archer.get();
    SampleFighter* dummy = sample->dummy.get();
    EXPECT_EQ(archer->Config->ActorName, "Archer");
    EXPECT_FLOAT_EQ(dummy->Hp(), 90);
    auto skill = std::dynamic_pointer_cast<sample::BoltSkill>(archer->SkillReleaseComp->Skills[0]);
    ASSERT_TRUE(skill);
    EXPECT_FLOAT_EQ(skill->Cd->CdTime, 1.5f);

    auto& keys = engine::Input::Scripted();
    keys.Key(engine::KeyCode::F);
    t.RunFrames(2);
    EXPECT_EQ(skill->State, ormek::SkillState::InRelease);
    EXPECT_EQ(archer->SkillReleaseComp->State, ormek::CompState::InRelease);
    ASSERT_TRUE(t.RunUntil([&] { return dummy->Hp() < 90; }, 2));
    EXPECT_FLOAT_EQ(dummy->Hp(), 75);
    EXPECT_EQ(skill->State, ormek::SkillState::InCd);
    EXPECT_EQ(archer->SkillReleaseComp->State, ormek::CompState::Idle);
    EXPECT_EQ(CountNamed(dummy->transform(), "1(Clone)"), 1); // the hit effect
    EXPECT_TRUE(skill->GetBullets().empty());

    // Cooling down: F does nothing.
    keys.Key(engine::KeyCode::F);
    t.RunFor(0.8);
    EXPECT_FLOAT_EQ(dummy->Hp(), 75);
    EXPECT_EQ(skill->boltsFired, 1);

    // Ready again: a second bolt, from the same pooled object; the first effect is gone.
    ASSERT_TRUE(t.RunUntil([&] { return skill->State == ormek::SkillState::NoRelease; }, 2));
    EXPECT_EQ(CountNamed(dummy->transform(), "1(Clone)"), 0);
    keys.Key(engine::KeyCode::F);
    ASSERT_TRUE(t.RunUntil([&] { return dummy->Hp() < 75; }, 2));
    EXPECT_FLOAT_EQ(dummy->Hp(), 60);
    EXPECT_EQ(skill->boltsFired, 2);
    EXPECT_EQ(CountInScene("Bolt(Clone)"), 1);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 0u);
}

TEST_F(ActorsSample, CarDrivesHopsAndLands) {
    Boot();
    ormek::EntityMovementComp* car = sample->car.get();
    ASSERT_TRUE(t.RunUntil([&] { return car->m_IsGrounded; }, 3));
    t.RunFor(0.3);
    engine::Transform* body = car->transform();
    glm::vec3 start = body->position();

    auto& keys = engine::Input::Scripted();
    keys.KeyDown(engine::KeyCode::UpArrow);
    t.RunFor(0.8);
    keys.KeyUp(engine::KeyCode::UpArrow);
    EXPECT_GT(body->position().z - start.z, 1.0f);
    t.RunFor(1.5); // rolls to a stop on the ground

    float rest = body->position().y;
    size_t airborne = t.log().Count(engine::LogLevel::Log);
    keys.Key(engine::KeyCode::Space);
    float top = rest;
    ASSERT_TRUE(t.RunUntil(
        [&] {
            top = std::max(top, body->position().y);
            return !car->m_IsGrounded;
        },
        1));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Log, "Car: airborne"));
    ASSERT_TRUE(t.RunUntil(
        [&] {
            top = std::max(top, body->position().y);
            return car->m_IsGrounded;
        },
        3));
    // 5 units per second up: v^2 / 2g = 1.27.
    EXPECT_NEAR(top - rest, 25 / (2 * 9.81f), 0.15f);
    EXPECT_GT(t.log().Count(engine::LogLevel::Log), airborne);
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 0u);
}
