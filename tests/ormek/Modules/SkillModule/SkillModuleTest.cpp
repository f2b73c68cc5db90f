// Skills: factories by id / 10000 and the unregistered-type error with the full id, the life
// of a skill through release and cool-down, bullets in flight and in a pool, and the effect
// cache over a real bundle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/ActorModule/ActorBase.h"
#include "ormek/Modules/ActorModule/AtcorBaseSkillReleaseComp.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/SkillModule/BulletBase.h"
#include "ormek/Modules/SkillModule/SkillDataBase.h"
#include "ormek/Modules/SkillModule/SkillModule.h"
#include "ormek/Modules/SkillModule/SkillModuleBullerPoolsComp.h"
#include "ormek/Modules/SkillModule/SkillModuleEffectManagerComp.h"
#include "ormek/Modules/SkillModule/SkillModuleFactoryComp.h"
#include "tests/ormek/BundleFolder.h"

using namespace ormek;

namespace {

// Adds nothing to ActorBase; it only gives the tests a concrete actor type to attach and to use as
// a template argument.
class Hero : public ActorBase {};

// A skill that fires one bullet per release and ends its release at once.
class Volley : public SkillBase {
public:
    using SkillBase::Bullets;
    // Counts completed release routines. It goes up after the yield, so it stays 0 until the
    // routine has been resumed.
    int fired = 0;
    engine::Routine ReleaseAnim() override {
        co_yield nullptr;
        ++fired;
        ReleaseEnd();
    }
};

// A bullet with a countable life: each Update adds one, and the call that reaches lifeFrames
// destroys it. The default of 1000 is far more than any test here runs, so a bullet ends only
// where a test lowers the limit or destroys it.
class Shot : public BulletBase<Volley> {
public:
    using BulletBase<Volley>::BulletBase;
    int updates = 0;
    int lifeFrames = 1000;
    void Update(float) override {
        if (++updates >= lifeFrames) Destroy();
    }
};

// Builds Volley skills with a fresh config each, carrying the requested id and the cool-down from
// cd. Tests use it either registered in the SkillModule or directly, without a module.
class VolleyFactory : public ISkillFactory {
public:
    // Optional and not owned. When set, it receives the calls in order, so a test can see that
    // Load came before Create.
    std::vector<std::string>* log = nullptr;
    float cd = 2;
    void Load(ModelBase* model) override {
        if (log) log->push_back("Load(" + model->ModuleName + ")");
    }
    std::shared_ptr<SkillBase> Create(ActorBase* actor, int32_t id) override {
        if (log) log->push_back("Create(" + std::to_string(id) + ")");
        auto skill = std::make_shared<Volley>();
        auto config = std::make_shared<SkillDataBase>();
        config->Id = id;
        config->CdTime = cd;
        skill->Load(actor, config);
        return skill;
    }
};

// The engine is the first member, so it exists before the rest of the fixture and is destroyed
// after it. Each test gets its own engine and call log.
struct SkillFixture : ::testing::Test {
    engine::TestEngine t;
    std::vector<std::string> log;
    // Lets one frame pass after starting the module, before a test uses it.
    SkillModule* StartSkills() {
        auto* m = Manager_ManagerModel::Instance()->StartModule<SkillModule>();
        t.Tick();
        return m;
    }
    Hero* MakeHero() { return engine::GameObject::Create("hero")->AddComponent<Hero>(); }
};

} // namespace

TEST_F(SkillFixture, FactoryIsChosenByTypeAndMissingOneLogsTheFullId) {
    auto* skills = StartSkills();
    auto factory = std::make_shared<VolleyFactory>();
    factory->log = &log;
    skills->RegisterSkill(3, factory);
    Hero* hero = MakeHero();
    // 30007 / 10000 = 3 selects the factory registered above, and the factory still receives the
    // full id 30007.
    auto skill = skills->CreateSkill<Volley>(hero, 30007);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->GetConfig()->Id, 30007);
    EXPECT_EQ(skill->Actor.get(), hero);
    EXPECT_EQ(log, (std::vector<std::string>{"Load(SkillModule)", "Create(30007)"}));

    // 40007 / 10000 = 4 has no factory. The result is null, and the error names 40007 rather than
    // the type 4, so the failing skill can be found.
    EXPECT_EQ(skills->CreateSkill<Volley>(hero, 40007), nullptr);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "技能工厂没有注册 = 40007"));
    EXPECT_EQ(skills->CreateSkill<SkillBase>(hero, 30001)->State, SkillState::NoRelease);
}

TEST_F(SkillFixture, SkillReleasesThenCoolsDownInSteps) {
    auto* hero = MakeHero();
    VolleyFactory factory;
    // The skill is created without a release component, so its cool-down advances only through the
    // explicit Update calls below and not with the engine's frames.
    auto skill = std::static_pointer_cast<Volley>(factory.Create(hero, 10001));
    skill->Release({});
    EXPECT_EQ(skill->State, SkillState::InRelease);
    t.Tick(); // the release routine runs over a frame and ends its release
    EXPECT_EQ(skill->fired, 1);
    ASSERT_EQ(skill->State, SkillState::InCd);
    EXPECT_FLOAT_EQ(skill->Cd->Progress, 1);
    EXPECT_EQ(skill->Cd->State, SkillCDState::CdIn);

    std::vector<float> progress;
    for (int i = 0; i < 3; ++i) {
        // Each step takes 0.5 s off a cool-down of 2 s, a quarter of the progress: 1.5 / 2 = 0.75,
        // then 0.5, then 0.25. These values are exact in binary, so the vectors can be compared
        // with ==.
        skill->Update(0.5f);
        progress.push_back(skill->Cd->Progress);
        EXPECT_EQ(skill->State, SkillState::InCd);
    }
    EXPECT_EQ(progress, (std::vector<float>{0.75f, 0.5f, 0.25f}));
    // The fourth step reaches exactly 0, and that same update must free the skill; it does not
    // take another one.
    skill->Update(0.5f);
    EXPECT_EQ(skill->State, SkillState::NoRelease);
    EXPECT_EQ(skill->Cd->CurrCd, 0);
    EXPECT_EQ(skill->Cd->Progress, 0);
    EXPECT_EQ(skill->Cd->State, SkillCDState::CdEnd);
}

TEST_F(SkillFixture, ZeroCoolDownEndsAtOnce) {
    auto* hero = MakeHero();
    VolleyFactory factory;
    factory.cd = 0;
    auto skill = factory.Create(hero, 10001);
    // ReleaseEnd is called without a release before it. Dividing remaining time by a total of 0
    // would give NaN, which the Progress check below would catch.
    skill->ReleaseEnd();
    EXPECT_EQ(skill->State, SkillState::NoRelease);
    EXPECT_EQ(skill->Cd->Progress, 0);
    skill->Update(0.1f);
    EXPECT_EQ(skill->State, SkillState::NoRelease);
}

TEST_F(SkillFixture, ReleaseComponentUpdatesSkillsAndTracksItsState) {
    auto* hero = MakeHero();
    auto release = hero->AddComp<AtcorBaseSkillReleaseComp<Hero>>();
    EXPECT_EQ(release->Actor.get(), hero);
    EXPECT_EQ(release->State, CompState::Idle);
    VolleyFactory factory;
    auto skill = std::static_pointer_cast<Volley>(factory.Create(hero, 10001));
    release->Skills.push_back(skill);
    EXPECT_TRUE(release->Release({}));
    EXPECT_EQ(release->State, CompState::InRelease);
    // The component's state follows its own Release and ReleaseEnd calls. The skill's cool-down is
    // started separately below.
    release->ReleaseEnd({});
    EXPECT_EQ(release->State, CompState::Idle);

    skill->ReleaseEnd(); // cool-down of 2 s
    t.RunFor(1.0);       // the actor updates its components, the release part its skills
    // After 1 s of 2 s, half is left. The tolerance of 0.05 allows for 0.1 s of frame rounding;
    // the following 1.1 s bring the total to 2.1 s, safely past the end.
    EXPECT_NEAR(skill->Cd->Progress, 0.5f, 0.05f);
    t.RunFor(1.1);
    EXPECT_EQ(skill->State, SkillState::NoRelease);
}

TEST_F(SkillFixture, BulletsFlyInEveryStateAndLeaveWhenDestroyed) {
    auto* hero = MakeHero();
    VolleyFactory factory;
    auto skill = std::static_pointer_cast<Volley>(factory.Create(hero, 10001));
    auto a = std::make_shared<Shot>(skill, Args{});
    auto b = std::make_shared<Shot>(skill, Args{});
    EXPECT_EQ(a->Skill.lock(), skill); // typed
    a->lifeFrames = 2;
    // Fills the list directly, which works because Volley makes Bullets public. Both the list and
    // the test own the bullets, so a can still be inspected after it has left.
    skill->Bullets = {a, b};
    skill->Update(0.1f); // ready: bullets still fly
    skill->State = SkillState::InRelease;
    skill->Update(0.1f); // a ends here
    // The bullet removed itself from the list during the skill's own update. The count of 3 for b
    // further down shows that b was not skipped in the pass where a left.
    EXPECT_EQ(skill->GetBullets().size(), 1u);
    EXPECT_EQ(skill->GetBullets()[0], b);
    skill->Update(0.1f);
    EXPECT_EQ(a->updates, 2);
    EXPECT_EQ(b->updates, 3);

    // A bullet that outlives its skill no longer reaches it.
    skill.reset();
    // The skill is gone but the test still holds b, so Destroy runs here with an expired weak
    // pointer and has to cope with it.
    b->Destroy();
    EXPECT_EQ(b->Skill.lock(), nullptr);
}

TEST_F(SkillFixture, PoolUpdatesInOrderAndRemovesOnlyWhatItHolds) {
    SkillModuleBullerPoolsComp pool;
    auto a = std::make_shared<Shot>(nullptr, Args{});
    auto b = std::make_shared<Shot>(nullptr, Args{});
    auto stranger = std::make_shared<Shot>(nullptr, Args{});
    pool.Add(a);
    pool.Add(b);
    // Removing a bullet that was never added must leave the others in place, not fail or drop one
    // of them.
    pool.Remove(stranger);
    EXPECT_EQ(pool.BulletPools.size(), 2u);
    pool.Update(0.1f);
    pool.Remove(a);
    // Only b is left for this pass, which gives the counts 1 and 2. The shots have no skill at
    // all, so the pool must not need one.
    pool.Update(0.1f);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 2);
}

TEST_F(SkillFixture, EffectTemplateIsLoadedOnceAndPlacedUnderItsParent) {
    ormektest::BundleFolder res;
    res.Add("SkillModule", "Effects/5",
            {{"5", "Prefab", R"({"name": "spark", "components": []})"}});
    // The bundle has to be on disk before the resource module starts and loads from it.
    res.Write();
    Manager_ManagerModel::Instance()->StartModule<ResourceModule>(
        {}, {std::shared_ptr<ILoadViewComp>()});
    // Starting takes several frames, and the instance may not exist at first, hence
    // InstanceOrNull. The wait gives up after 2 seconds.
    ASSERT_TRUE(t.RunUntil(
        [] {
            auto* r = ResourceModule::InstanceOrNull();
            return r && r->State == ModelBaseState::Start;
        },
        2));
    auto* skills = StartSkills();
    auto* parent = engine::GameObject::Create("hand");
    parent->transform()->SetPosition({1, 2, 3});
    engine::GameObject* first = skills->CreateEffect(5, parent->transform());
    ASSERT_NE(first, nullptr);
    // The clone is named after the asset, 5, and not after the "spark" in the prefab's JSON.
    EXPECT_EQ(first->name, "5(Clone)");
    EXPECT_EQ(first->transform()->parent(), parent->transform());
    // The world position equals the parent's, so the effect sits at the parent's origin.
    EXPECT_EQ(first->transform()->position(), glm::vec3(1, 2, 3));
    // Holding the template allows the comparison after the second call: a new object is made, but
    // from the same cached template.
    auto cached = skills->EffectManagerComp->Effects.at(5);
    engine::GameObject* second = skills->CreateEffect(5, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(skills->EffectManagerComp->Effects.at(5), cached); // the same template

    // An effect that does not load is not cached: nothing, with an error, and tried again.
    EXPECT_EQ(skills->CreateEffect(6, parent->transform()), nullptr);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "特效加载失败 = 6"));
    // An empty entry left under 6 would keep later calls from trying the load again.
    EXPECT_EQ(skills->EffectManagerComp->Effects.count(6), 0u);
}
