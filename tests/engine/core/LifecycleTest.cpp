#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using coretest::Calls;
using coretest::Recorder;


TEST(Lifecycle, FirstFrameRunsCallsInArchitectureOrder) {
    TestEngine t(0.02); // one fixed step per frame
    Calls().clear();
    auto* go = GameObject::Create("A");
    go->AddComponent<Recorder>();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Calls().clear();
    t.Tick();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"R.Start", "R.FixedUpdate", "R.Update",
                                                 "R.LateUpdate"}));
}

TEST(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    TestEngine t;
    Calls().clear();
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* child = GameObject::Create("C", parent->transform());
    child->AddComponent<Recorder>();
    t.RunFrames(2);
    EXPECT_TRUE(Calls().empty());
    parent->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    parent->SetActive(false);
    EXPECT_EQ(Calls().back(), "R.OnDisable");
}

TEST(Lifecycle, DisabledBehaviourAwakensButStartsOnlyWhenEnabled) {
    TestEngine t;
    Calls().clear();
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    r->SetEnabled(false); // Awake and OnEnable already ran
    Calls().clear();
    t.RunFrames(2);
    EXPECT_TRUE(Calls().empty());
    r->SetEnabled(true);
    t.Tick();
    ASSERT_GE(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0], "R.OnEnable");
    EXPECT_EQ(Calls()[1], "R.Start");
}

TEST(Lifecycle, BehaviourAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        bool spawned = false;
        void Update() override {
            if (spawned) return;
            spawned = true;
            gameObject()->AddComponent<Recorder>();
        }
    };
    TestEngine t;
    auto* go = GameObject::Create("A");
    go->AddComponent<Spawner>();
    Calls().clear();
    t.Tick(); // Spawner starts and spawns
    EXPECT_EQ(Calls(), (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
    Calls().clear();
    t.Tick();
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls()[0], "R.Start");
}

TEST(Lifecycle, FixedStepsFollowScaledTime) {
    struct Counter : Behaviour {
        int fixed = 0;
        float dtSeen = 0;
        void FixedUpdate() override {
            ++fixed;
            dtSeen = Time::deltaTime();
        }
    };
    TestEngine t(0.05);
    auto* c = GameObject::Create("A")->AddComponent<Counter>();
    t.RunFrames(10); // 0.5 s
    EXPECT_EQ(c->fixed, 25);
    EXPECT_FLOAT_EQ(c->dtSeen, 0.02f);
    Time::SetTimeScale(0);
    t.RunFrames(10);
    EXPECT_EQ(c->fixed, 25);
}

TEST(Lifecycle, DeltaTimeIsCappedAndScaled) {
    TestEngine t(2.0);
    t.Tick();
    t.Tick();
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
    Time::SetTimeScale(0.5f);
    t.SetFrameSeconds(0.1);
    t.Tick();
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 4.1, 1e-9);
}

TEST(Lifecycle, ExceptionInUpdateIsLoggedAndOthersStillRun) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom"); }
    };
    TestEngine t;
    GameObject::Create("T")->AddComponent<Thrower>();
    GameObject::Create("A")->AddComponent<Recorder>();
    Calls().clear();
    t.Tick();
    EXPECT_TRUE(t.log().Contains(LogLevel::Exception, "boom"));
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "R.Update"), Calls().end());
}
