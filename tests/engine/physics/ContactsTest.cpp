#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace physicstest;

namespace {

// Two balls on a line, flying at each other without gravity.
struct Meeting {
    GameObject* left;
    GameObject* right;
};

Meeting TwoBallsMeet(float bounciness) {
    Meeting m;
    m.left = Ball("Left", {-1, 0, 0}, 0.25f, false);
    m.right = Ball("Right", {1, 0, 0}, 0.25f, false);
    for (auto* g : {m.left, m.right}) {
        g->AddComponent<Listener>();
        g->GetComponent<SphereCollider>()->bounciness = bounciness;
    }
    m.left->GetComponent<Rigidbody>()->SetVelocity({2, 0, 0});
    m.right->GetComponent<Rigidbody>()->SetVelocity({-2, 0, 0});
    return m;
}

} // namespace

TEST(Contacts, TwoSpheresThatMeetEachGetOneEnterWithThePointBetweenThem) {
    Events().clear();
    TestEngine t(0.02);
    TwoBallsMeet(1);
    t.RunFor(2);
    auto left = EventsOf("Left", "CollisionEnter");
    auto right = EventsOf("Right", "CollisionEnter");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(left[0].other, "Right");
    EXPECT_EQ(right[0].other, "Left");
    ASSERT_FALSE(left[0].contacts.empty());
    ASSERT_FALSE(right[0].contacts.empty());
    const ContactPoint& a = left[0].contacts[0];
    const ContactPoint& b = right[0].contacts[0];
    EXPECT_NEAR(a.point.x, 0, 0.05f);
    EXPECT_NEAR(a.point.y, 0, 1e-4f);
    EXPECT_NEAR(a.point.x, b.point.x, 1e-5f);
    // Each side's normal points from the other ball towards itself.
    EXPECT_NEAR(a.normal.x, -1, 1e-3f);
    EXPECT_NEAR(b.normal.x, 1, 1e-3f);
    // Seen from each side, the other comes at it at 4 m/s, and the hit pushes it back.
    EXPECT_NEAR(left[0].relativeVelocity.x, -4, 1e-3f);
    EXPECT_NEAR(right[0].relativeVelocity.x, 4, 1e-3f);
    EXPECT_LT(left[0].impulse.x, -0.1f);
    EXPECT_NEAR(right[0].impulse.x, -left[0].impulse.x, 1e-5f);
    EXPECT_EQ(a.thisCollider->gameObject()->name, "Left");
    EXPECT_EQ(a.otherCollider->gameObject()->name, "Right");
    // Bouncing apart ends the contact once for each side.
    EXPECT_EQ(EventsOf("Left", "CollisionExit").size(), 1u);
    EXPECT_EQ(EventsOf("Right", "CollisionExit").size(), 1u);
}

TEST(Contacts, RestingContactStaysUntilItEnds) {
    Events().clear();
    TestEngine t(0.02);
    auto* floor = Floor(0);
    floor->AddComponent<Listener>();
    // A disabled behaviour still hears contacts (so it can enable itself in response).
    floor->AddComponent<Listener>()->SetEnabled(false);
    auto* ball = Ball("Ball", {0, 0.5f, 0}, 0.1f);
    ball->AddComponent<Listener>();
    t.RunFor(1);
    EXPECT_EQ(EventsOf("Ball", "CollisionEnter").size(), 1u);
    EXPECT_EQ(EventsOf("Floor", "CollisionEnter").size(), 2u);
    EXPECT_GT(EventsOf("Ball", "CollisionStay").size(), 10u);
    auto enter = EventsOf("Ball", "CollisionEnter")[0];
    ASSERT_FALSE(enter.contacts.empty());
    EXPECT_NEAR(enter.contacts[0].normal.y, 1, 1e-3f); // out of the floor, towards the ball
    ball->GetComponent<Rigidbody>()->SetVelocity({0, 3, 0});
    t.RunFor(0.2);
    EXPECT_EQ(EventsOf("Ball", "CollisionExit").size(), 1u);
    EXPECT_EQ(EventsOf("Floor", "CollisionExit").size(), 2u);
}

TEST(Contacts, TriggerReportsEnterAndExitWhenABodyPassesThrough) {
    Events().clear();
    TestEngine t(0.02);
    auto* volume = Box("Volume", {0, 0, 0}, {1, 1, 1});
    volume->GetComponent<BoxCollider>()->isTrigger = true;
    volume->AddComponent<Listener>();
    auto* ball = Ball("Ball", {-2, 0, 0}, 0.1f, false);
    ball->AddComponent<Listener>();
    ball->GetComponent<Rigidbody>()->SetVelocity({3, 0, 0});
    t.RunFor(0.5);
    EXPECT_EQ(EventsOf("Volume", "TriggerEnter").size(), 1u);
    EXPECT_EQ(EventsOf("Ball", "TriggerEnter").size(), 1u);
    EXPECT_EQ(EventsOf("Volume", "TriggerExit").size(), 0u);
    t.RunFor(1.5);
    auto exits = EventsOf("Volume", "TriggerExit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].other, "Ball");
    EXPECT_EQ(EventsOf("Ball", "TriggerExit").size(), 1u);
    EXPECT_EQ(EventsOf("Ball", "TriggerEnter")[0].other, "Volume");
    // A trigger does not push: the ball kept its speed.
    EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().x, 3, 1e-4f);
    // No solid contact was reported for a trigger.
    EXPECT_TRUE(EventsOf("Ball", "CollisionEnter").empty());
}

TEST(Contacts, TriggerOfARigidBodyFollowsItAndReportsToItsObject) {
    Events().clear();
    TestEngine t(0.02);
    // A bomb: a rigid body with a solid ball and a wider trigger on a child.
    auto* bomb = Ball("Bomb", {0, 0.1f, 0}, 0.1f);
    bomb->AddComponent<Listener>();
    auto* blast = GameObject::Create("Blast", bomb->transform());
    auto* area = blast->AddComponent<SphereCollider>();
    area->radius = 1;
    area->isTrigger = true;
    blast->AddComponent<Listener>();
    Floor(0);
    auto* top = Ball("Top", {3, 0.1f, 0}, 0.1f);
    top->AddComponent<Listener>();
    t.RunFor(0.5);
    // A moving trigger meets static colliders too, but never the parts of its own body.
    auto enters = EventsOf("Bomb", "TriggerEnter");
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].other, "Floor");
    EXPECT_EQ(area->attachedRigidbody(), bomb->GetComponent<Rigidbody>());
    top->transform()->SetPosition({0.5f, 0.1f, 0});
    t.RunFor(0.1);
    enters = EventsOf("Bomb", "TriggerEnter");
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(enters[1].other, "Top");
    // The trigger's own object hears it too; the top is told which collider it entered.
    EXPECT_EQ(EventsOf("Blast", "TriggerEnter").size(), 2u);
    auto topEnters = EventsOf("Top", "TriggerEnter");
    ASSERT_EQ(topEnters.size(), 1u);
    EXPECT_EQ(topEnters[0].other, "Blast");
    // The trigger moves with its body.
    bomb->transform()->SetPosition({5, 0.1f, 0});
    t.RunFor(0.1);
    EXPECT_EQ(EventsOf("Bomb", "TriggerExit").size(), 1u);
}

TEST(Contacts, StaticTriggerIgnoresStaticColliders) {
    Events().clear();
    TestEngine t(0.02);
    auto* volume = Box("Volume", {0, 0, 0}, {2, 2, 2});
    volume->GetComponent<BoxCollider>()->isTrigger = true;
    volume->AddComponent<Listener>();
    Box("Wall", {0.5f, 0, 0}, {1, 1, 1});
    t.RunFor(0.2);
    EXPECT_TRUE(Events().empty());
}

TEST(Contacts, CallbackThatDestroysOrDeactivatesStopsFurtherCallsForThatObject) {
    enum class Action { Destroy, Deactivate, DestroyComponent };
    for (Action action : {Action::Destroy, Action::Deactivate, Action::DestroyComponent}) {
        Events().clear();
        // Five physics steps per frame, so the rest of the frame's steps run after the call.
        TestEngine t(0.1);
        struct Killer : Listener {
            Action action;
            void OnCollisionEnter(const Collision& c) override {
                Listener::OnCollisionEnter(c);
                GameObject* other = c.gameObject.get();
                if (action == Action::Destroy)
                    Destroy(other);
                else if (action == Action::Deactivate)
                    other->SetActive(false);
                else
                    Destroy(other->GetComponent<SphereCollider>());
            }
        };
        auto* floor = Floor(0);
        floor->AddComponent<Killer>()->action = action;
        auto* ball = Ball("Ball", {0, 0.3f, 0}, 0.1f);
        ball->AddComponent<Listener>();
        ball->AddComponent<Listener>();
        auto* second = Ball("Second", {0.5f, 0.3f, 0}, 0.1f);
        second->AddComponent<Listener>();
        t.RunFor(1);
        // The floor saw both balls arrive; each was gone before it heard anything, and
        // nothing followed: no stay, no exit, for either side.
        auto floorEvents = EventsOf("Floor");
        ASSERT_EQ(floorEvents.size(), 2u) << int(action);
        EXPECT_EQ(floorEvents[0].what, "CollisionEnter");
        EXPECT_EQ(floorEvents[1].what, "CollisionEnter");
        EXPECT_TRUE(EventsOf("Ball").empty()) << int(action);
        EXPECT_TRUE(EventsOf("Second").empty()) << int(action);
        if (action == Action::Deactivate) {
            // An inactive body takes no part: it stays where it was while inactive.
            glm::vec3 where = ball->transform()->position();
            t.RunFor(0.5);
            EXPECT_EQ(ball->transform()->position(), where);
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast({0, 2, 0}, {0, -1, 0}, hit));
            EXPECT_EQ(hit.collider->gameObject(), floor);
        }
    }
}

TEST(Contacts, ReactivatedBodyTakesPartAgain) {
    Events().clear();
    TestEngine t(0.02);
    Floor(0);
    auto* ball = Ball("Ball", {0, 1, 0}, 0.1f);
    ball->AddComponent<Listener>();
    ball->SetActive(false);
    t.RunFor(0.5);
    EXPECT_FLOAT_EQ(ball->transform()->position().y, 1);
    ball->SetActive(true);
    t.RunFor(1.5);
    EXPECT_NEAR(ball->transform()->position().y, 0.1f, 0.005f);
    EXPECT_EQ(EventsOf("Ball", "CollisionEnter").size(), 1u);
}

TEST(Contacts, CallbacksComeInTheOrderObjectsJoinedTheWorld) {
    auto run = [] {
        Events().clear();
        TestEngine t(0.02);
        auto* floor = Floor(0);
        floor->AddComponent<Listener>();
        for (int i = 0; i < 5; ++i) {
            // Created right to left: the order must follow creation, not position.
            auto* b = Ball("B" + std::to_string(i), {2.0f - i, 0.15f, 0}, 0.1f);
            b->AddComponent<Listener>();
        }
        t.RunFor(0.5);
        std::vector<std::string> order;
        for (auto& e : Events())
            if (e.what == "CollisionEnter") order.push_back(e.self + "<" + e.other);
        return order;
    };
    auto first = run();
    std::vector<std::string> expected;
    for (int i = 0; i < 5; ++i) {
        expected.push_back("Floor<B" + std::to_string(i));
        expected.push_back("B" + std::to_string(i) + "<Floor");
    }
    EXPECT_EQ(first, expected);
    EXPECT_EQ(run(), first);
}

TEST(Contacts, IgnoredLayerPairsPassThroughEachOther) {
    Physics::ResetSettings();
    Events().clear();
    TestEngine t(0.02);
    auto* floor = Floor(0);
    floor->layer = 8;
    auto* ghost = Ball("Ghost", {0, 0.5f, 0}, 0.1f);
    ghost->layer = 9;
    ghost->AddComponent<Listener>();
    auto* solid = Ball("Solid", {1, 0.5f, 0}, 0.1f);
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    t.RunFor(1);
    EXPECT_LT(ghost->transform()->position().y, -1);
    EXPECT_NEAR(solid->transform()->position().y, 0.1f, 0.005f);
    EXPECT_TRUE(Events().empty());
    Physics::ResetSettings();
}

TEST(Contacts, CompoundReportsToTheRigidBodyObjectNamingTheChildCollider) {
    Events().clear();
    TestEngine t(0.02);
    Floor(0);
    auto* body = GameObject::Create("Body");
    body->transform()->SetPosition({0, 1, 0});
    body->AddComponent<Rigidbody>();
    body->AddComponent<Listener>();
    auto* foot = GameObject::Create("Foot", body->transform());
    foot->transform()->SetLocalPosition({0, -0.5f, 0});
    foot->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
    foot->AddComponent<Listener>();
    auto* head = GameObject::Create("Head", body->transform());
    head->transform()->SetLocalPosition({0, 0.5f, 0});
    head->AddComponent<SphereCollider>()->radius = 0.2f;
    t.RunFor(2);
    // Foot down: it rests on the foot's bottom face, the whole body as one piece.
    EXPECT_NEAR(body->transform()->position().y, 0.6f, 0.01f);
    EXPECT_NEAR(head->transform()->position().y, 1.1f, 0.01f);
    auto enters = EventsOf("Body", "CollisionEnter");
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_EQ(enters[0].other, "Floor");
    ASSERT_FALSE(enters[0].contacts.empty());
    EXPECT_EQ(enters[0].contacts[0].thisCollider->gameObject()->name, "Foot");
    EXPECT_TRUE(EventsOf("Foot").empty());
}
