/*
 * Checks when the engine calls the hooks of a Behaviour and how it copes with scripts that throw
 * or change the hierarchy from inside a hook. Recorder components append names such as "R.Awake"
 * to the shared list behind Calls(), a TestEngine advances frames of a chosen length, and the
 * tests compare the list with the expected order. The list outlives a single test, so it has to be
 * cleared before the stretch being checked.
 */
#include <gtest/gtest.h>

#include <functional>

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
    // Awake and OnEnable run inside AddComponent, before any frame; Start waits for the first
    // Tick.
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
    // The child itself is active but has an inactive parent, and that alone holds back its Awake.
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
    // OnEnable comes straight from SetEnabled, while Start had to wait for a frame in which the
    // behaviour is enabled.
    EXPECT_EQ(Calls()[0], "R.OnEnable");
    EXPECT_EQ(Calls()[1], "R.Start");
}

TEST(Lifecycle, BehaviourAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Behaviour {
        bool spawned = false;
        void Update() override {
            // Without this flag a second Recorder would be added in the next frame and mix its
            // calls with those of the first.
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
    // The exact match also shows that the new component gets neither Update nor LateUpdate in the
    // frame that created it.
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
            // Inside FixedUpdate deltaTime gives the fixed step of 0.02, not the frame length of
            // 0.05.
            dtSeen = Time::deltaTime();
        }
    };
    TestEngine t(0.05);
    auto* c = GameObject::Create("A")->AddComponent<Counter>();
    // A frame holds 2.5 steps, so the remainder must carry over: 0.5 / 0.02 = 25 steps, where
    // dropping it would give 10 * 2 = 20.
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
    // A 2 second frame is cut to a third of a second for deltaTime.
    EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6);
    Time::SetTimeScale(0.5f);
    t.SetFrameSeconds(0.1);
    t.Tick();
    EXPECT_NEAR(Time::deltaTime(), 0.05f, 1e-6);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1f, 1e-6);
    EXPECT_EQ(Time::frameCount(), 3);
    // Real time is not capped or scaled: 2 + 2 + 0.1 = 4.1.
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

// A behaviour that runs a hook from one of its lifecycle calls, for hierarchy changes made
// while the engine walks the hierarchy.
struct Hook : Recorder {
    // The hooks are empty unless a test sets them. The overrides record the call first and run the
    // hook last, so the list already has the call when the hook moves or destroys the component.
    std::function<void(Hook&)> onAwake, onDisable, onDestroy;
    void Awake() override {
        Recorder::Awake();
        if (onAwake) onAwake(*this);
    }
    void OnDisable() override {
        Recorder::OnDisable();
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        if (onDestroy) onDestroy(*this);
    }
};

// On an active object AddComponent runs Awake before the label is set and before the caller can
// assign onAwake. Tests that use onAwake therefore deactivate the object first.
Hook* AddHook(GameObject* go, const std::string& label) {
    auto* h = go->AddComponent<Hook>();
    h->label = label;
    return h;
}

TEST(Lifecycle, HierarchyChangesDuringAWalkSkipNoSibling) {
    TestEngine t;
    // Activation: the first child moves itself to the root in Awake.
    auto* parent = GameObject::Create("P");
    parent->SetActive(false);
    auto* a = GameObject::Create("A", parent->transform());
    auto* b = GameObject::Create("B", parent->transform());
    // If the walk went by index, A leaving slot 0 would move B there, and the step to slot 1 would
    // miss it.
    AddHook(a, "A")->onAwake = [](Hook& h) { h.transform()->SetParent(nullptr); };
    AddHook(b, "B");
    Calls().clear();
    parent->SetActive(true);
    EXPECT_EQ(coretest::CallsStartingWith("B."),
              (std::vector<std::string>{"B.Awake", "B.OnEnable"}));

    // Deactivation: the first child leaves its parent in OnDisable.
    auto* q = GameObject::Create("Q");
    auto* c = GameObject::Create("C", q->transform());
    auto* d = GameObject::Create("D", q->transform());
    AddHook(c, "C")->onDisable = [](Hook& h) { h.transform()->SetParent(nullptr); };
    AddHook(d, "D");
    t.Tick();
    Calls().clear();
    q->SetActive(false);
    EXPECT_EQ(coretest::CallsStartingWith("D."), (std::vector<std::string>{"D.OnDisable"}));
    t.Tick();
    EXPECT_EQ(coretest::CallsStartingWith("D.Update"), std::vector<std::string>{});
}

TEST(Lifecycle, TeardownReachesEverySiblingWhenOneLeavesInOnDestroy) {
    TestEngine t;
    auto* parent = GameObject::Create("P");
    auto* a = GameObject::Create("A", parent->transform());
    auto* b = GameObject::Create("B", parent->transform());
    AddHook(a, "A")->onDestroy = [](Hook& h) { h.transform()->SetParent(nullptr); };
    AddHook(b, "B");
    Calls().clear();
    // Destroy takes effect during the following Tick. The prefix "B.OnD" matches OnDisable and
    // OnDestroy and leaves out other calls B may get in that frame.
    Destroy(parent);
    t.Tick();
    EXPECT_EQ(coretest::CallsStartingWith("B.OnD"),
              (std::vector<std::string>{"B.OnDisable", "B.OnDestroy"}));
}

TEST(Lifecycle, AComponentDestroyedInItsAwakeLeavesTheOthersTheirCalls) {
    TestEngine t;
    auto* go = GameObject::Create("G");
    go->SetActive(false);
    // A removes itself from the component list while that list is being walked, and must not get
    // an OnEnable afterwards.
    AddHook(go, "A")->onAwake = [](Hook& h) { DestroyImmediate(&h); };
    AddHook(go, "B");
    Calls().clear();
    go->SetActive(true);
    EXPECT_EQ(coretest::CallsStartingWith("B."),
              (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
    EXPECT_EQ(coretest::CallsStartingWith("A.OnEnable"), std::vector<std::string>{});
}

TEST(Lifecycle, AnythingThrownFromAScriptIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Behaviour {
        // An int and a string literal do not derive from std::exception, so a handler for that
        // type alone would let them through.
        void Awake() override { throw 7; }
        void Update() override { throw "text"; }
    };
    TestEngine t;
    EXPECT_NO_THROW(GameObject::Create("T")->AddComponent<Thrower>());
    GameObject::Create("A")->AddComponent<Recorder>();
    Calls().clear();
    EXPECT_NO_THROW(t.Tick());
    EXPECT_TRUE(t.log().Contains(LogLevel::Exception, "Awake of T"));
    // Update is still called on a behaviour whose Awake threw.
    EXPECT_TRUE(t.log().Contains(LogLevel::Exception, "Update of T"));
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "R.LateUpdate"), Calls().end());
}
