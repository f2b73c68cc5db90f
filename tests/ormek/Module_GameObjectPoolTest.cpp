/*
 * Covers pools of reusable objects, each registered under a name with a factory that runs when no
 * idle object is left. Get hands out an idle object or a new one, and Push returns it to the named
 * pool. Loading the component needs no waiting, so the fixture registers its "shots" pool straight
 * after the module's load.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Module_GameObjectPool.h"
#include "tests/ormek/OrmekTestSupport.h"

using namespace ormek;

namespace {

struct Marker : engine::Behaviour {};

struct PoolFixture : ::testing::Test {
    engine::TestEngine t;
    ormektest::Probe<1> module;
    std::shared_ptr<Module_GameObjectPool> pool = std::make_shared<Module_GameObjectPool>();
    int created = 0;
    void SetUp() override {
        module.AddComp(pool);
        module.Load(Args{});
        // The counter goes into each name, so a test can tell a new object from a reused one.
        pool->RegisterPool("shots", [this]() -> engine::Object* {
            return engine::GameObject::Create("Shot" + std::to_string(++created));
        });
    }
};

} // namespace

TEST_F(PoolFixture, LoadingEndsAtOnce) {
    EXPECT_EQ(pool->State, ModelCompBaseState::LoadEnd);
    EXPECT_EQ(module.State, ModelBaseState::LoadEnd);
}

// After both pushed objects are taken again the pool is empty, so the next Get runs the factory a
// third time and returns "Shot3".
TEST_F(PoolFixture, EmptyPoolCreatesAndPushedObjectsComeBackOldestFirst) {
    engine::GameObject* a = pool->Get("shots");
    engine::GameObject* b = pool->Get("shots");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(created, 2);
    pool->Push("shots", a);
    pool->Push("shots", b);
    EXPECT_EQ(pool->Get("shots"), a);
    EXPECT_EQ(pool->Get("shots"), b);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(pool->Get("shots")->name, "Shot3");
    // The pool does not touch the objects' state.
    a->SetActive(false);
    pool->Push("shots", a);
    EXPECT_FALSE(pool->Get("shots")->activeSelf());
}

TEST_F(PoolFixture, UnknownNamesAndSecondRegistrationsAreErrors) {
    EXPECT_EQ(pool->Get("nothing"), nullptr);
    pool->Push("nothing", engine::GameObject::Create("Stray"));
    pool->RegisterPool("shots", []() -> engine::Object* { return nullptr; });
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "对象池没有注册:nothing"));
    // One error each for the unknown Get, the unknown Push and the repeated registration.
    EXPECT_EQ(t.log().Count(engine::LogLevel::Error), 3u);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "重复注册对象池:shots"));
    EXPECT_NE(pool->Get("shots"), nullptr); // the first pool stays
}

TEST_F(PoolFixture, TypedAccessReturnsOnlyTheRequestedKind) {
    pool->RegisterPool<Marker>(
        "markers", [] { return engine::GameObject::Create("M")->AddComponent<Marker>(); });
    EXPECT_EQ(pool->Get("markers"), nullptr); // a component is not a scene object
    Marker* m = pool->Get<Marker>("markers");
    ASSERT_NE(m, nullptr);
    pool->Push<Marker>("markers", m);
    EXPECT_EQ(pool->Get<Marker>("markers"), m);
    // The "shots" factory makes a scene object, which isn't a Marker, so the typed Get gives null.
    EXPECT_EQ(pool->Get<Marker>("shots"), nullptr);
}

TEST_F(PoolFixture, DestroyedIdleObjectsAreNotHandedOut) {
    engine::GameObject* a = pool->Get("shots");
    pool->Push("shots", a);
    engine::Destroy(a);
    t.Tick();
    engine::GameObject* next = pool->Get("shots");
    ASSERT_NE(next, nullptr);
    // "Shot2" proves that the factory ran again instead of the destroyed object being returned.
    EXPECT_EQ(next->name, "Shot2");
}
