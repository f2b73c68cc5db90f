/*
 * Casts rays and overlap spheres through small fixed scenes and compares the hits with distances
 * worked out from the surfaces. Several tests share the row of boxes from MakeCorridor and change
 * its layers or the trigger option to steer which box is found. Queries run straight after objects
 * are created or changed, with no step in between, so they depend on the physics world taking up
 * pending changes by itself.
 */
#include <gtest/gtest.h>

#include <array>

#include "PhysicsTestSupport.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace physicstest;

namespace {

// Along +Z from the origin: a trigger at 2, solid boxes at 4 and 6 (faces 0.5 nearer).
struct Corridor {
    GameObject* trigger;
    GameObject* nearWall;
    GameObject* farWall;
};

// With edges of 1 the front faces lie at z 1.5, 3.5 and 5.5, which are the hit distances expected
// from the origin. The boxes start on layer 0.
Corridor MakeCorridor() {
    Corridor c;
    c.trigger = Box("Trigger", {0, 0, 2}, {1, 1, 1});
    c.trigger->GetComponent<BoxCollider>()->isTrigger = true;
    c.nearWall = Box("Near", {0, 0, 4}, {1, 1, 1});
    c.farWall = Box("Far", {0, 0, 6}, {1, 1, 1});
    return c;
}

} // namespace

TEST(Queries, RaycastReturnsTheNearestHitAndTriggersOnlyWhenAsked) {
    TestEngine t;
    auto c = MakeCorridor();
    struct Case {
        QueryTriggerInteraction triggers;
        bool globalHits;
        GameObject* expected;
        float distance;
    };
    // Ignore and Collide override the global flag, so the first two rows set that flag the
    // opposite way. UseGlobal follows it in both directions.
    const Case cases[] = {
        {QueryTriggerInteraction::Ignore, true, c.nearWall, 3.5f},
        {QueryTriggerInteraction::Collide, false, c.trigger, 1.5f},
        {QueryTriggerInteraction::UseGlobal, true, c.trigger, 1.5f},
        {QueryTriggerInteraction::UseGlobal, false, c.nearWall, 3.5f},
    };
    for (const Case& k : cases) {
        Physics::queriesHitTriggers = k.globalHits;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity,
                                     LayerMask::kDefaultRaycastLayers, k.triggers));
        EXPECT_EQ(hit.collider->gameObject(), k.expected);
        EXPECT_NEAR(hit.distance, k.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, k.distance, 1e-3f);
        // The normal points back towards the ray's start.
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    }
    // The flag is static and would otherwise carry over into later tests.
    Physics::ResetSettings();
}

TEST(Queries, RaycastRespectsDistanceDirectionAndLayers) {
    TestEngine t;
    auto c = MakeCorridor();
    // Moves the near wall off the default layer; the casts with kEverything below still see it.
    c.nearWall->layer = 8;
    const auto ignore = QueryTriggerInteraction::Ignore;
    // The near wall's face is at 3.5, so a reach of 3.0 falls short and 3.6 arrives. The trigger's
    // face at 1.5 is within both, which is why triggers are ignored.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.0f, LayerMask::kEverything, ignore));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.6f, LayerMask::kEverything, ignore));
    // Nothing lies behind the origin.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    // A zero direction cannot be normalised and counts as a miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
    // Not scaled by the direction's length.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 5}, hit, 10, LayerMask::kEverything, ignore));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    // Layer 8 left out: the ray goes on to the far wall.
    const uint32_t notEight = LayerMask::kDefaultRaycastLayers & ~(1u << 8);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, notEight, ignore));
    EXPECT_EQ(hit.collider->gameObject(), c.farWall);
    // "Ignore Raycast" is off the default mask.
    c.farWall->layer = 2;
    // The near wall is masked out, the trigger ignored and the far wall now on layer 2, so nothing
    // is left to hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, notEight, ignore));
}

TEST(Queries, RaycastSkipsTheCastersOwnColliderWhenAsked) {
    TestEngine t;
    Floor(0);
    auto* car = Ball("Car", {0, 0.5f, 0}, 0.2f, false);
    auto* own = car->GetComponent<SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider, own);
    // The ball's top is at 0.5 + 0.2 = 0.7, which is 0.3 below the start of the ray.
    EXPECT_NEAR(hit.distance, 0.3f, 1e-3f);
    EXPECT_EQ(hit.rigidbody(), car->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.transform(), car->transform());
    // The last argument leaves out one collider, so the same ray goes on to the floor, a full unit
    // down.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit, Physics::kInfinity,
                                 LayerMask::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::UseGlobal, own));
    EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
    EXPECT_NEAR(hit.distance, 1, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    // The floor has no Rigidbody, and the hit reports that as null.
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

TEST(Queries, RayStartingInsideAConvexColliderDoesNotHitIt) {
    TestEngine t;
    Floor(0);
    Ball("Shell", {0, 1, 0}, 0.5f, false);
    Box("Crate", {3, 1, 0}, {1, 1, 1});
    RaycastHit hit;
    // The ray starts at the sphere's centre. Its surface is not reported on the way out, so the
    // floor is the first hit.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
    // The same holds for a box.
    ASSERT_TRUE(Physics::Raycast({3, 1, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject()->name, "Floor");
    // Upwards there is only the shell itself, so leaving it must count as a miss.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 1, 0}, hit));
}

TEST(Queries, RaycastAllFillsTheCallersBufferNearestFirst) {
    TestEngine t;
    MakeCorridor();
    std::array<RaycastHit, 8> buffer;
    // Returns the number of entries filled, here 3 of 8; only those may be read. Without a trigger
    // argument the trigger is reported as well.
    int n = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, buffer);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(buffer[0].collider->gameObject()->name, "Trigger");
    EXPECT_EQ(buffer[1].collider->gameObject()->name, "Near");
    EXPECT_EQ(buffer[2].collider->gameObject()->name, "Far");
    EXPECT_NEAR(buffer[2].distance, 5.5f, 1e-3f);
    std::array<RaycastHit, 2> small;
    n = Physics::RaycastNonAlloc(Ray({0, 0, 0}, {0, 0, 1}), small, Physics::kInfinity,
                                 LayerMask::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore);
    // With the trigger ignored two hits remain, which just fit the buffer.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(small[0].collider->gameObject()->name, "Near");
    EXPECT_EQ(small[1].collider->gameObject()->name, "Far");
    // The overload without a buffer returns a container sized to the hits.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).size(), 3u);
}

TEST(Queries, OverlapSphereFindsWhatTouchesIt) {
    TestEngine t;
    auto c = MakeCorridor();
    // Its surface is about 2.04 from the first sphere's centre, beyond the reach of 1.2.
    Ball("Body", {2, 0, 4}, 0.2f, false);
    auto found = Physics::OverlapSphere({0, 0, 3}, 1.2f);
    ASSERT_EQ(found.size(), 2u); // the trigger's and the near wall's faces are within reach
    // Both faces are 0.5 from the centre, so distance cannot decide the order; the expected one
    // matches creation order.
    EXPECT_EQ(found[0]->gameObject(), c.trigger);
    EXPECT_EQ(found[1]->gameObject(), c.nearWall);
    found = Physics::OverlapSphere({0, 0, 3}, 1.2f, LayerMask::kEverything,
                                   QueryTriggerInteraction::Ignore);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject(), c.nearWall);
    // A radius of 0.4 stops 0.1 short of both faces.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 0.4f).empty());
    // Reaching from the wall's face (x 0.5) to the ball's side (x 1.8).
    found = Physics::OverlapSphere({1.15f, 0, 4}, 0.7f);
    // Each surface is 0.65 from the centre at x 1.15, just within 0.7.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->gameObject(), c.nearWall);
    EXPECT_EQ(found[1]->gameObject()->name, "Body");
    std::array<Collider*, 1> one;
    // Two colliders match but the buffer holds one: the result counts what was stored, not what
    // was found.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({1.15f, 0, 4}, 0.7f, one), 1);
    EXPECT_EQ(one[0]->gameObject(), c.nearWall);
    // Both objects are on layer 0, the one bit cleared from this mask.
    found = Physics::OverlapSphere({1.15f, 0, 4}, 0.7f, ~(1u << 0));
    EXPECT_TRUE(found.empty());
}

// Without any collider created, queries must still be callable and report a miss, leaving the
// hit's collider null.
TEST(Queries, NoWorldMeansNoHits) {
    TestEngine t;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 10).empty());
}
