/*
 * Checks when destroyed objects really go, how objects are found by name, path and tag, and what a
 * change of parent does to positions. Destroy only requests the removal and a later tick carries
 * it out, so the tests hold a Ref, which turns false once its target is gone, instead of touching
 * the old pointer. Recorder components write their lifecycle calls to one list shared by all
 * tests.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using coretest::Calls;
using coretest::Recorder;

TEST(Destroy, TakesEffectAtEndOfFrame) {
    // Requests the removal in Update and looks for the victim in LateUpdate of the same frame,
    // where it must still be found. The pointer is then cleared so that a later Update would not
    // use it after the object has gone.
    struct Killer : Behaviour {
        GameObject* victim = nullptr;
        bool stillThereInLateUpdate = false;
        void Update() override {
            if (victim) Destroy(victim);
        }
        void LateUpdate() override {
            stillThereInLateUpdate = GameObject::Find("Victim") != nullptr;
            victim = nullptr;
        }
    };
    TestEngine t;
    auto* victim = GameObject::Create("Victim");
    victim->AddComponent<Recorder>();
    Ref<GameObject> ref(victim);
    auto* k = GameObject::Create("K")->AddComponent<Killer>();
    k->victim = victim;
    // Drops the calls recorded while the victim was set up, and whatever earlier tests left in the
    // shared list.
    Calls().clear();
    t.Tick();
    EXPECT_TRUE(k->stillThereInLateUpdate);
    EXPECT_FALSE(ref);
    // The prefix matches both OnDisable and OnDestroy, so this also fixes their order.
    EXPECT_EQ(coretest::CallsStartingWith("R.OnD"),
              (std::vector<std::string>{"R.OnDisable", "R.OnDestroy"}));
}

TEST(Destroy, DelayCountsGameTimeAndDestroysChildren) {
    TestEngine t(0.1);
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C", parent->transform());
    Ref<GameObject> childRef(child);
    Destroy(parent, 1.0f);
    // Frames last 0.1 s: after 9 of them 0.9 s have passed and the child lives, after 11 it is 1.1
    // s and it has gone with its parent. The tenth, where rounding could tip the sum either way,
    // is not checked.
    t.RunFrames(9);
    EXPECT_TRUE(childRef);
    t.RunFrames(2);
    EXPECT_FALSE(childRef);
}

TEST(Destroy, ComponentOnlyAndTransformRefused) {
    TestEngine t;
    auto* go = GameObject::Create("A");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> rr(r);
    Destroy(r);
    // Refused with a logged error, as a GameObject must keep its transform; the request for the
    // Recorder above still goes through.
    Destroy(go->transform());
    t.Tick();
    EXPECT_FALSE(rr);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(go->transform(), nullptr);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "Destroying the transform of A"));
}

TEST(Destroy, OnDestroyMayDestroyOthersInSamePass) {
    struct Chain : Behaviour {
        GameObject* next = nullptr;
        void OnDestroy() override {
            if (next) Destroy(next);
        }
    };
    TestEngine t;
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    Ref<GameObject> rb(b);
    a->AddComponent<Chain>()->next = b;
    Destroy(a);
    // B is requested only while A is being destroyed, so a single tick suffices only if the pass
    // also handles requests added while it runs.
    t.Tick();
    EXPECT_FALSE(rb);
}

TEST(Find, ByNameAndPathSkipInactive) {
    TestEngine t;
    auto* root = GameObject::Create("UIRoot");
    auto* normal = GameObject::Create("NormalUI", root->transform());
    auto* cam = GameObject::Create("Camera", normal->transform());
    struct Case {
        const char* query;
        GameObject* expected;
    };
    // A leading slash ties the path to a root object; without it the path may start at any level.
    // So "NormalUI/Camera" is found, but "/NormalUI/Camera" is not, because NormalUI has a parent.
    for (const Case& c : std::vector<Case>{{"UIRoot", root},
                                           {"Camera", cam},
                                           {"UIRoot/NormalUI/Camera", cam},
                                           {"NormalUI/Camera", cam},
                                           {"/UIRoot/NormalUI", normal},
                                           {"/NormalUI/Camera", nullptr},
                                           {"Missing", nullptr},
                                           {"UIRoot/Missing", nullptr}})
        EXPECT_EQ(GameObject::Find(c.query), c.expected) << c.query;
    normal->SetActive(false);
    // The camera object was not switched off itself; it is skipped because its parent is inactive.
    EXPECT_EQ(GameObject::Find("Camera"), nullptr);
    EXPECT_EQ(GameObject::Find("UIRoot/NormalUI/Camera"), nullptr);
    // Transform::Find sees inactive children.
    EXPECT_EQ(root->transform()->Find("NormalUI/Camera"), cam->transform());
    EXPECT_EQ(root->transform()->Find("NormalUI/Nope"), nullptr);
}

TEST(Find, TagsAndLayers) {
    TestEngine t;
    auto* a = GameObject::Create("A");
    a->tag = "Player";
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_TRUE(a->CompareTag("Player"));
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    // Layer n is bit n: Default is 0 and UI is 5, so the mask is 1 + 32 = 33.
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI"}), (1u << 0) | (1u << 5));
}

TEST(Hierarchy, SetParentKeepsWorldPoseOrLocalValues) {
    TestEngine t;
    auto* p = GameObject::Create("P");
    p->transform()->SetLocalPosition({10, 0, 0});
    p->transform()->SetLocalScale({2, 2, 2});
    auto* c = GameObject::Create("C");
    c->transform()->SetLocalPosition({12, 0, 0});
    // Keeping the world position means solving for the local one: (12 - 10) / 2 = 1, given the
    // parent's offset of 10 and scale of 2.
    c->transform()->SetParent(p->transform(), true);
    EXPECT_NEAR(c->transform()->localPosition().x, 1.0f, 1e-5);
    EXPECT_NEAR(c->transform()->position().x, 12.0f, 1e-5);
    // Now the local value of 1 is kept instead, and without a parent it becomes the world
    // position, so the object moves from 12 to 1.
    c->transform()->SetParent(nullptr, false);
    EXPECT_NEAR(c->transform()->position().x, 1.0f, 1e-5);
    // Having lost its parent, C counts as a root of the scene again, next to P.
    EXPECT_EQ(Engine::Current().activeScene().rootCount(), 2);
}
