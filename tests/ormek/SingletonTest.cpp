/*
 * Checks how three kinds of singleton come into being and go away: a plain object made on first
 * access, a component found or created on demand, and a component that appears only when the
 * engine builds it from a prefab. The two test components count their Init calls, which lets a
 * test tell a created instance from one that was merely found. They are registered by name because
 * the scene and prefab JSON refers to them by those strings. A last test covers a relay that
 * forwards frame callbacks to assignable functions.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"
#include "ormek/BehaviourEventRelay.h"
#include "ormek/ManagerMonoSingleton.h"
#include "ormek/PrefabSingleton.h"
#include "ormek/Singleton.h"

using namespace ormek;

namespace ormektest {

struct Counter {
    int value = 0;
};

class Hud : public ManagerMonoSingleton<Hud> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};
ENGINE_REGISTER_COMPONENT(Hud, "ormektest.Hud");

class Loader : public PrefabSingleton<Loader> {
public:
    int inits = 0;
    void Init() override { ++inits; }
};
ENGINE_REGISTER_COMPONENT(Loader, "ormektest.Loader");

} // namespace ormektest

using namespace ormektest;

TEST(Singleton, MadeOnFirstAccessAndKept) {
    Counter* first = Singleton<Counter>::Instance();
    first->value = 3;
    EXPECT_EQ(Singleton<Counter>::Instance(), first);
    EXPECT_EQ(Singleton<Counter>::Instance()->value, 3);
    // The next access builds a new Counter, so the 3 written above is gone. Only the value is
    // compared, because a new object may land at the old address.
    Singleton<Counter>::ResetInstance();
    EXPECT_EQ(Singleton<Counter>::Instance()->value, 0);
}

TEST(ManagerMonoSingleton, CreatesANamedObjectAndCallsInit) {
    engine::TestEngine t;
    Hud* hud = Hud::Instance();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->gameObject()->name, "Hud");
    EXPECT_EQ(hud->inits, 1);
    EXPECT_EQ(Hud::Instance(), hud);
    EXPECT_FALSE(hud->gameObject()->scene()->persistent());
}

TEST(ManagerMonoSingleton, FindsOneInTheSceneWithoutInit) {
    engine::TestEngine t;
    auto* placed = engine::GameObject::Create("Placed")->AddComponent<Hud>();
    EXPECT_EQ(Hud::Instance(), placed);
    // Finding a placed component does not initialise it; an Init call here would mean that a
    // second creation path had run.
    EXPECT_EQ(placed->inits, 0);
}

// Built from a scene with IsDontDestroyOnLoad set, the object survives the next scene load.
TEST(ManagerMonoSingleton, SceneFlagKeepsTheObjectAcrossLoads) {
    engine::TestEngine t;
    engine::SceneManager::RegisterScene("a", R"({"objects": [{"name": "HudRoot", "components": [
        {"type": "ormektest.Hud", "IsDontDestroyOnLoad": true}]}]})",
                                        "test");
    engine::SceneManager::RegisterScene("b", R"({"objects": []})", "test");
    engine::SceneManager::LoadScene("a");
    t.Tick();
    engine::SceneManager::LoadScene("b");
    t.Tick();
    ASSERT_NE(engine::GameObject::Find("HudRoot"), nullptr);
    // Scene "b" is empty, so the object can only come from "a". The name also rules out a newly
    // created instance, which would be called "Hud".
    EXPECT_EQ(Hud::Instance()->gameObject()->name, "HudRoot");
}

TEST(PrefabSingleton, EmptyUntilTheEngineCreatesOne) {
    engine::TestEngine t;
    // Unlike the manager singleton above, asking for the instance does not create one.
    EXPECT_EQ(Loader::Instance(), nullptr);
    auto prefab = engine::Prefab::FromText(
        "loader", R"({"name": "LoaderView", "components": [{"type": "ormektest.Loader"}]})", "test",
        nullptr);
    ASSERT_NE(prefab, nullptr);
    engine::GameObject* made = engine::Instantiate(*prefab);
    ASSERT_NE(Loader::Instance(), nullptr);
    EXPECT_EQ(Loader::Instance()->gameObject(), made);
    EXPECT_EQ(Loader::Instance()->inits, 1);
    EXPECT_FALSE(made->scene()->persistent());
}

TEST(BehaviourEventRelay, ForwardsFrameCallbacksThatAreSet) {
    engine::TestEngine t(0.02);
    auto* relay = engine::GameObject::Create("Relay")->AddComponent<BehaviourEventRelay>();
    std::vector<std::string> seen;
    relay->start = [&] { seen.push_back("start"); };
    relay->update = [&] { seen.push_back("update"); };
    relay->fixedUpdate = [&] { seen.push_back("fixed"); };
    relay->lateUpdate = [&] { seen.push_back("late"); };
    t.Tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "fixed", "update", "late"}));
    // A cleared callback is skipped. "start" is missing from the second frame as well, although it
    // is still set, because it runs once.
    relay->update = nullptr;
    seen.clear();
    t.Tick();
    EXPECT_EQ(seen, (std::vector<std::string>{"fixed", "late"}));
}
