/*
 * Checks that transforms and the physics world agree in both directions. Positions, scales and
 * child offsets set by hand must reach raycasts at once and contacts on the next tick, while
 * simulated poses must come back to the transform, in local terms under a parent. The tests
 * therefore cast rays straight after an edit, before ticking, and then run on to see where bodies
 * settle. Collision events gather in one shared list, so the tests that read it clear it first.
 */
#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include "PhysicsTestSupport.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace physicstest;

TEST(TransformSync, TransformMovedByHandIsWhereTheNextStepsContactsSeeIt) {
    Events().clear();
    TestEngine t(0.02);
    auto* wall = Box("Wall", {5, 0, 0}, {1, 1, 1});
    wall->AddComponent<Listener>();
    auto* ball = Ball("Ball", {0, 0, 0}, 0.25f, false);
    ball->AddComponent<Listener>();
    // A few frames with the two apart show that no touch was recorded early, so the enter found
    // below can only come from the hand move.
    t.RunFrames(3);
    ASSERT_TRUE(Events().empty());
    // Steered into the wall between steps: the very next step reports the touch.
    ball->transform()->SetPosition({4.4f, 0, 0});
    t.Tick();
    auto enters = EventsOf("Ball", "CollisionEnter");
    // Both asserts guard the indexing below, which would read past the end of an empty list.
    ASSERT_EQ(enters.size(), 1u);
    ASSERT_FALSE(enters[0].contacts.empty());
    // Between the wall's face (4.5) and the ball's far side (4.65).
    float x = enters[0].contacts[0].point.x;
    EXPECT_GT(x, 4.5f - 1e-3f);
    EXPECT_LT(x, 4.65f + 1e-3f);
    EXPECT_EQ(EventsOf("Wall", "CollisionEnter").size(), 1u);
    // Queries see the hand move at once, before any step.
    ball->transform()->SetPosition({0, 0, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), ball);
    // The ball's near side is at 3 - 0.25 = 2.75.
    EXPECT_NEAR(hit.distance, 2.75f, 1e-3f);
}

TEST(TransformSync, StaticColliderMovedByHandIsWhereQueriesAndBodiesFindIt) {
    TestEngine t(0.02);
    auto* floor = Floor(0);
    // Standing at x = 3 keeps the ball out of the way of the rays, which go down at x = 0.
    auto* ball = Ball("Ball", {3, 1, 0}, 0.1f);
    t.RunFrames(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    // The floor's origin lies 0.5 below its surface, so moving the origin to -2.5 puts the surface
    // at -2.
    floor->transform()->SetPosition({0, -2.5f, 0});
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, -2, 1e-3f);
    t.RunFor(2);
    // The ball must follow the floor down and rest one radius above it: -2 + 0.1 = -1.9.
    EXPECT_NEAR(ball->transform()->position().y, -1.9f, 0.005f);
}

TEST(TransformSync, ScalingAnObjectResizesItsColliders) {
    TestEngine t(0.02);
    Floor(0);
    // A top: a ball centred 0.1 above its origin, resting on its origin.
    auto* top = GameObject::Create("Top");
    top->transform()->SetPosition({0, 0.5f, 0});
    auto* sphere = top->AddComponent<SphereCollider>();
    sphere->center = {0, 0.1f, 0};
    sphere->radius = 0.1f;
    top->AddComponent<Rigidbody>()->SetFreezeRotation(true);
    // Cleared before the listener is added, so that the counts at the end cover this test alone.
    Events().clear();
    top->AddComponent<Listener>();
    t.RunFor(1.5);
    EXPECT_NEAR(top->transform()->position().y, 0, 0.005f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    // The top of the sphere is its centre offset plus its radius: 0.1 + 0.1 = 0.2.
    EXPECT_NEAR(hit.point.y, 0.2f, 0.005f);
    // It grows with a kill: centre and radius scale, and it still rests on its origin.
    top->transform()->SetLocalScale(glm::vec3(1.9f));
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    // Both parts scale: 1.9 * (0.1 + 0.1) = 0.38. The underside stays at 0.19 - 0.19 = 0, which is
    // why growing does not push the object into the floor.
    EXPECT_NEAR(hit.point.y, 0.38f, 0.01f);
    t.RunFor(1);
    EXPECT_NEAR(top->transform()->position().y, 0, 0.005f);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.38f, 0.01f);
    // Growing kept the touch with the floor: no exit, no second enter.
    EXPECT_EQ(EventsOf("Top", "CollisionEnter").size(), 1u);
    EXPECT_TRUE(EventsOf("Top", "CollisionExit").empty());
}

TEST(TransformSync, BodyUnderAMovedParentWritesItsPoseInLocalTerms) {
    TestEngine t(0.02);
    Floor(0);
    auto* holder = GameObject::Create("Holder");
    holder->transform()->SetPosition({2, 0, 0});
    // The quarter turn makes the holder's x axis run along world z, so a world pose written as a
    // local one would put the ball in the wrong place.
    holder->transform()->SetLocalEulerAngles({0, 90, 0});
    auto* ball = Ball("Ball", {0, 0, 0}, 0.1f);
    ball->transform()->SetParent(holder->transform(), false);
    ball->transform()->SetLocalPosition({1, 1, 0});
    glm::vec3 start = ball->transform()->position();
    t.RunFor(2);
    glm::vec3 p = ball->transform()->position();
    // The fall is straight down in the world, so x and z must keep their starting values despite
    // the turned parent.
    EXPECT_NEAR(p.x, start.x, 1e-3f);
    EXPECT_NEAR(p.z, start.z, 1e-3f);
    EXPECT_NEAR(p.y, 0.1f, 0.005f);
    // The holder stands at height 0 and turns about y alone, so local and world heights are equal.
    EXPECT_NEAR(ball->transform()->localPosition().y, 0.1f, 0.005f);
}

TEST(TransformSync, ColliderAddedToABodyLaterJoinsItsCompound) {
    TestEngine t(0.02);
    Floor(0);
    auto* body = Ball("Body", {0, 1, 0}, 0.1f);
    body->GetComponent<Rigidbody>()->SetFreezeRotation(true);
    t.RunFor(1.5);
    ASSERT_NEAR(body->transform()->position().y, 0.1f, 0.005f);
    // A wider base added under the body lifts it: it now rests on the base.
    auto* base = GameObject::Create("Base", body->transform());
    // The base reaches 0.2 + 0.05 = 0.25 below the body's origin, deeper than the ball's own 0.1,
    // so the body must rise from 0.1 to 0.25.
    base->transform()->SetLocalPosition({0, -0.2f, 0});
    base->AddComponent<BoxCollider>()->size = {0.4f, 0.1f, 0.4f};
    EXPECT_EQ(base->GetComponent<BoxCollider>()->attachedRigidbody(),
              body->GetComponent<Rigidbody>());
    t.RunFor(1.5);
    EXPECT_NEAR(body->transform()->position().y, 0.25f, 0.01f);
    // Without its rigid body the collider is static where it stands.
    Destroy(body->GetComponent<Rigidbody>());
    t.Tick();
    EXPECT_EQ(base->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    RaycastHit hit;
    // At x = 0.15 the ray passes beside the ball, whose radius is 0.1, and still meets the base,
    // which reaches out to 0.2.
    ASSERT_TRUE(Physics::Raycast({0.15f, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject(), base);
}

TEST(TransformSync, ChildColliderMovedOnItsBodyMovesItsPart) {
    TestEngine t(0.02);
    auto* body = GameObject::Create("Body");
    // With gravity off the body stays at the origin, so changes in the ray results come from
    // moving the arm alone.
    body->AddComponent<Rigidbody>()->useGravity = false;
    auto* arm = GameObject::Create("Arm", body->transform());
    arm->transform()->SetLocalPosition({1, 0, 0});
    auto* box = arm->AddComponent<BoxCollider>();
    box->size = glm::vec3(0.2f);
    t.Tick();
    glm::vec3 lo, hi;
    box->GetBounds(lo, hi);
    EXPECT_NEAR((lo.x + hi.x) * 0.5f, 1, 1e-3f);
    EXPECT_TRUE(Physics::Raycast({1, 5, 0}, {0, -1, 0}));
    // No tick follows before the rays: the old place must already be empty and the new one filled.
    arm->transform()->SetLocalPosition({0, 0, 2});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({1, 5, 0}, {0, -1, 0}));
    ASSERT_TRUE(Physics::Raycast({0, 5, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, box);
    EXPECT_NEAR(hit.point.y, 0.1f, 1e-3f);
    // The body itself did not move.
    t.Tick();
    EXPECT_EQ(body->transform()->position(), glm::vec3(0));
}
