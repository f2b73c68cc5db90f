/*
 * Checks that each collider takes up the space its size, centre, scale and turn give it, by
 * casting rays at it and by letting bodies come to rest. One table of shapes feeds the first two
 * tests: a row builds its collider on a new object and states the height that a ray or a ball must
 * find above the origin. The later tests cover mesh colliders: one-sided faces, a convex mesh on a
 * moving body, a collider with no mesh, and a ball sliding across a floor made of many triangles.
 */
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "PhysicsTestSupport.h"
#include "engine/assets/MeshPrimitives.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace physicstest;

namespace {

// The top of a row is worked out by hand from its position, turn, scale and the sizes set in
// build, so a change to one of those means working it out again.
struct ShapeCase {
    const char* name;
    // Runs after the transform is set, so the collider is added to an object already placed,
    // turned and scaled.
    std::function<void(GameObject*)> build;
    glm::vec3 position;
    glm::vec3 euler;
    glm::vec3 scale;
    float top; // height of the highest point on the vertical line through x = z = 0
};

std::vector<ShapeCase> ShapeCases() {
    return {
        {"sphere",
         [](GameObject* g) { g->AddComponent<SphereCollider>()->radius = 0.5f; },
         {0, 1, 0},
         {0, 0, 0},
         {1, 1, 1},
         1.5f},
        {"sphere centred and scaled",
         [](GameObject* g) {
             auto* s = g->AddComponent<SphereCollider>();
             // The x scale of 2 doubles the radius to 0.5 even upwards, where the scale is 1,
             // because a sphere stays round. The centre offset follows the y scale and stays 0.5,
             // so the top is 1 + 0.5 + 0.5 = 2.
             s->radius = 0.25f;
             s->center = {0, 0.5f, 0};
         },
         {0, 1, 0},
         {0, 0, 0},
         {2, 1, 1},
         1 + 0.5f + 0.5f},
        {"box",
         [](GameObject* g) {
             g->AddComponent<BoxCollider>()->size = {1, 2, 1};
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 1, 1},
         2},
        {"box turned on its side",
         [](GameObject* g) {
             // A quarter turn about z lays the long side along x and stands the 1-wide side up: 1
             // + 0.5 = 1.5.
             g->AddComponent<BoxCollider>()->size = {1, 2, 1};
         },
         {0, 1, 0},
         {0, 0, 90},
         {1, 1, 1},
         1.5f},
        {"thin box",
         [](GameObject* g) {
             // Half the thickness is 0.005, five times the tolerance of the ray test, so a box
             // flattened to its middle plane would fail there.
             g->AddComponent<BoxCollider>()->size = {1, 0.01f, 1};
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 1, 1},
         1.005f},
        {"capsule along y",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->radius = 0.25f;
             // The height includes the round caps: 1 + 2 / 2 = 2. If it measured the straight part
             // alone, the top would be at 2.25.
             c->height = 2;
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 1, 1},
         2},
        {"capsule along x",
         [](GameObject* g) {
             auto* c = g->AddComponent<CapsuleCollider>();
             c->radius = 0.25f;
             c->height = 2;
             // Lying along x, the capsule rises above its centre by its radius alone: 1 + 0.25 =
             // 1.25.
             c->direction = 0;
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 1, 1},
         1.25f},
        {"cylinder",
         [](GameObject* g) {
             auto* c = g->AddComponent<CylinderCollider>();
             c->radius = 0.5f;
             // The y scale of 3 stretches the height to 1.2, and half of that over the centre
             // gives 1.6.
             c->height = 0.4f;
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 3, 1},
         1.6f},
        {"mesh",
         [](GameObject* g) {
             g->AddComponent<MeshCollider>()->sharedMesh = MeshPrimitives::Box({2, 1, 2});
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 1, 1},
         1.5f},
        {"scaled mesh",
         [](GameObject* g) {
             // The same box as in the row above, but the y scale of 2 makes it 2 tall, so its top
             // moves from 1.5 to 1 + 1 = 2.
             g->AddComponent<MeshCollider>()->sharedMesh = MeshPrimitives::Box({2, 1, 2});
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 2, 1},
         2},
        {"convex mesh",
         [](GameObject* g) {
             auto* m = g->AddComponent<MeshCollider>();
             m->sharedMesh = MeshPrimitives::Cylinder(0.5f, 1);
             m->convex = true;
         },
         {0, 1, 0},
         {0, 0, 0},
         {1, 1, 1},
         1.5f},
    };
}

} // namespace

TEST(Shapes, RaysFindEachShapeWhereItsGeometryIs) {
    for (const ShapeCase& c : ShapeCases()) {
        TestEngine t;
        auto* g = GameObject::Create(c.name);
        g->transform()->SetPosition(c.position);
        g->transform()->SetLocalEulerAngles(c.euler);
        g->transform()->SetLocalScale(c.scale);
        c.build(g);
        RaycastHit hit;
        // The assert stops the test on a miss, since the hit is read just below.
        ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit)) << c.name;
        // Hulls keep a small rounding margin.
        EXPECT_NEAR(hit.point.y, c.top, 0.001f) << c.name;
        // Each row has its top facing straight up on the axis, rounded shapes included, so one
        // expected normal serves them all.
        EXPECT_NEAR(hit.normal.y, 1, 1e-2f) << c.name;
    }
}

TEST(Shapes, BallsComeToRestOnEachShape) {
    for (const ShapeCase& c : ShapeCases()) {
        TestEngine t(0.02);
        auto* g = GameObject::Create(c.name);
        g->transform()->SetPosition(c.position);
        g->transform()->SetLocalEulerAngles(c.euler);
        g->transform()->SetLocalScale(c.scale);
        c.build(g);
        // The ball's underside starts 0.4 above the shape, so it has to fall and land rather than
        // start in contact.
        auto* ball = Ball("Ball", {0, c.top + 0.5f, 0}, 0.1f);
        // Without this the ball could roll off the rounded tops, such as the sphere or the capsule
        // lying along x.
        ball->GetComponent<Rigidbody>()->SetFreezeRotation(true);
        t.RunFor(2);
        // At rest the ball's centre is one radius, 0.1, above the surface.
        EXPECT_NEAR(ball->transform()->position().y, c.top + 0.1f, 0.01f) << c.name;
    }
}

TEST(Shapes, MeshFacesAreSolidFromTheFrontOnly) {
    TestEngine t;
    auto* g = GameObject::Create("Room");
    g->AddComponent<MeshCollider>()->sharedMesh = MeshPrimitives::Box({4, 4, 4});
    RaycastHit hit;
    // From inside the closed mesh every face is seen from its back.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}, hit));
    // The same box seen from outside: its top face is at 4 / 2 = 2, so a ray from 5 travels 3.
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-3f);
    EXPECT_NEAR(hit.distance, 3, 1e-3f);
}

TEST(Shapes, ConvexMeshOnARigidBodyFallsAndRests) {
    TestEngine t(0.02);
    Floor(0);
    auto* can = GameObject::Create("Can");
    // The can is 1 tall and its origin is in the middle, so it starts 0.1 above the floor and must
    // end with its origin at 0.5.
    can->transform()->SetPosition({0, 0.6f, 0});
    auto* m = can->AddComponent<MeshCollider>();
    m->sharedMesh = MeshPrimitives::Cylinder(0.3f, 1);
    m->convex = true;
    auto* rb = can->AddComponent<Rigidbody>();
    t.RunFor(3);
    EXPECT_NEAR(can->transform()->position().y, 0.5f, 0.005f);
    // Sleeping shows that the can really settled; a height check alone could pass while it still
    // jittered.
    EXPECT_TRUE(rb->IsSleeping());
}

TEST(Shapes, MeshWithoutTrianglesIsReportedAndIgnored) {
    TestEngine t;
    auto* g = GameObject::Create("Empty");
    // The collider is left without a mesh on purpose: the ray must find nothing, and the log must
    // name the object.
    g->AddComponent<MeshCollider>();
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}));
    EXPECT_TRUE(t.log().Contains("MeshCollider on Empty has no mesh"));
}

TEST(Shapes, BallSlidingAcrossMeshSeamsStaysOnTheFloor) {
    TestEngine t(0.02);
    auto* arena = GameObject::Create("Arena");
    arena->AddComponent<MeshCollider>()->sharedMesh = MeshPrimitives::Plane(10, 10, 20);
    auto* ball = Ball("Ball", {-4, 0.1f, -0.13f}, 0.1f);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->SetFreezeRotation(true);
    // The ball settles first, so that a bounce from landing is not counted in the peak height
    // below.
    t.RunFor(0.5);
    // Friction is cleared on both sides because a ball that cannot roll would be braked by the
    // floor.
    for (auto* c : ball->GetComponents<SphereCollider>())
        c->friction = 0;
    arena->GetComponent<MeshCollider>()->friction = 0;
    rb->SetVelocity({3, 0, 1});
    // The peak over the whole slide is kept, since a hop at a seam would be over before the last
    // frame.
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
        t.Tick();
        highest = std::max(highest, ball->transform()->position().y);
    }
    // The ball rests at 0.1, so a hop of 0.005 is enough to fail.
    EXPECT_LT(highest, 0.105f);
    // The ball starts at x = -4 and covers about 3 * 2 = 6 in the 100 frames. Passing 0 shows that
    // it crossed the mesh and did not catch on an edge.
    EXPECT_GT(ball->transform()->position().x, 0);
}
