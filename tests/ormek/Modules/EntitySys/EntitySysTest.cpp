// Entities and the car: components join the entity on their object, the input keys, the
// four-ray ground check on real colliders (flat, slope, edge, airborne, one ray, the car's own
// capsule), and the hop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Modules/EntitySys/EntityBase.h"
#include "ormek/Modules/EntitySys/EntityCar.h"
#include "ormek/Modules/EntitySys/EntityCarParts.h"
#include "ormek/Modules/EntitySys/EntityCompBase.h"
#include "ormek/Modules/EntitySys/EntityMovementComp.h"

using namespace ormek;
using engine::GameObject;

namespace {

// Handles to what MakeCar puts on one object, so that tests need no lookups. They own nothing:
// none may be used after the object or that part is destroyed.
struct Car {
    GameObject* go = nullptr;
    EntityCar* entity = nullptr;
    EntityInputComp* input = nullptr;
    EntityCarAttributeComp* attributes = nullptr;
    EntityMovementComp* movement = nullptr;
    engine::Rigidbody* body = nullptr;
};

// A capsule car (radius 0.5, height 2, its lower sphere's centre 0.5 below the origin) with the
// four rays starting at that height, 0.45 from the middle.
Car MakeCar(glm::vec3 at, bool kinematic = false) {
    Car car;
    car.go = GameObject::Create("car");
    car.go->transform()->SetPosition(at);
    car.body = car.go->AddComponent<engine::Rigidbody>();
    // With rotation frozen the capsule stays upright, and the ray starts below it keep their
    // layout.
    car.body->constraints = engine::kFreezeRotation;
    // A kinematic car stays exactly where it is put, which the tests of a single check need; the
    // hop and drive tests use a dynamic one.
    car.body->isKinematic = kinematic;
    car.go->AddComponent<engine::CapsuleCollider>();
    car.entity = car.go->AddComponent<EntityCar>();
    car.input = car.go->AddComponent<EntityInputComp>();
    car.attributes = car.go->AddComponent<EntityCarAttributeComp>();
    car.movement = car.go->AddComponent<EntityMovementComp>();
    // Each ray start is a child of the car placed in local coordinates, so it travels with the
    // car.
    auto ray = [&](const char* name, glm::vec3 local) {
        auto* t = GameObject::Create(name, car.go->transform())->transform();
        t->SetLocalPosition(local);
        return t;
    };
    car.movement->frontGroundRaycast = ray("front", {0, -0.5f, 0.45f});
    car.movement->rightGroundRaycast = ray("right", {0.45f, -0.5f, 0});
    car.movement->leftGroundRaycast = ray("left", {-0.45f, -0.5f, 0});
    car.movement->rearGroundRaycast = ray("rear", {0, -0.5f, -0.45f});
    return car;
}

// A static box with its top face at TOPY.
GameObject* Floor(glm::vec3 centre, glm::vec3 size, float tiltDegrees = 0) {
    auto* go = GameObject::Create("floor");
    // The box is placed by its centre, so an untilted one has its top at centre.y + size.y / 2: a
    // centre at -0.5 with height 1 puts it at 0.
    go->transform()->SetPosition(centre);
    // The tilt turns about x, so a positive angle leans the top face's normal towards +z and the
    // surface falls in that direction.
    go->transform()->SetRotation(glm::angleAxis(glm::radians(tiltDegrees), glm::vec3(1, 0, 0)));
    go->AddComponent<engine::BoxCollider>()->size = size;
    return go;
}

struct CarFixture : ::testing::Test {
    engine::TestEngine t;
    GroundInfo Check(Car& car) {
        // Objects moved by their transforms since the last physics step have to reach the
        // colliders first, or the rays would test old poses. No tick runs here, so nothing moves
        // between set-up and check.
        engine::Physics::SyncTransforms();
        return car.movement->CheckForGround(0.02f, car.go->transform()->rotation(), glm::vec3(0));
    }
};

} // namespace

TEST_F(CarFixture, PartsJoinTheEntityOnTheirObjectWhenTheyStart) {
    Car car = MakeCar({0, 5, 0}, true);
    t.Tick();
    // The three are input, attributes and movement; the rigidbody and the capsule do not count as
    // parts.
    EXPECT_EQ(car.entity->comps.size(), 3u);
    EXPECT_EQ(car.entity->InputComp, car.input);
    EXPECT_EQ(car.entity->AttributeComp, car.attributes);
    EXPECT_EQ(car.movement->Entity.get(), car.entity);
    EXPECT_EQ(car.movement->m_Rigidbody.get(), car.body);
}

TEST_F(CarFixture, ComponentWithoutEntityOrBeforeBirthIsSkippedWithAWarning) {
    // No entity sits on this object, so after the tick the component still has a null Entity and a
    // warning has been logged.
    auto* lone = GameObject::Create("lone")->AddComponent<EntityInputComp>();
    t.Tick();
    EXPECT_EQ(lone->Entity.get(), nullptr);
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Warning, "without an entity"));

    // These two live on the stack without a game object, so the calls are made by hand. The same
    // AddComp is ignored before OnBirth and appends after it.
    EntityBase<EntityCarConifg> plain;
    EntityCompBase<> part;
    plain.AddComp(&part); // not born yet
    EXPECT_TRUE(plain.comps.empty());
    EntityCarConifg config;
    config.Id = 7;
    plain.OnBirth(config);
    plain.AddComp(&part);
    EXPECT_EQ(plain.comps.size(), 1u);
    EXPECT_EQ(plain.Config.Id, 7u);
    EXPECT_EQ(part.Entity, nullptr); // a plain entity appends without loading
}

TEST_F(CarFixture, DestroyedPartLeavesItsEntity) {
    Car car = MakeCar({0, 5, 0}, true);
    t.Tick();
    engine::Destroy(car.attributes);
    // The count is read only after a tick, which lets the destruction take effect; input and
    // movement remain.
    t.Tick();
    EXPECT_EQ(car.entity->comps.size(), 2u);
}

TEST_F(CarFixture, AccelerationFollowsTheKeys) {
    Car car = MakeCar({0, 5, 0}, true);
    auto& keys = engine::Input::Scripted();
    struct Case {
        std::vector<engine::KeyCode> held;
        float acceleration;
    };
    // Forward wins when both directions are held: W with S gives 1, not 0.
    std::vector<Case> cases = {{{}, 0},
                               {{engine::KeyCode::W}, 1},
                               {{engine::KeyCode::S}, -1},
                               {{engine::KeyCode::W, engine::KeyCode::S}, 1},
                               {{engine::KeyCode::DownArrow}, -1}};
    for (const Case& c : cases) {
        for (auto k : c.held)
            keys.KeyDown(k);
        t.Tick();
        EXPECT_EQ(car.input->m_Acceleration, c.acceleration) << c.held.size();
        for (auto k : c.held)
            keys.KeyUp(k);
        // A tick with the keys released lets each case start from none held.
        t.Tick();
    }
}

TEST_F(CarFixture, GroundCheckOnFlatSlopeEdgeAndInTheAir) {
    Floor({0, -0.5f, 0}, {10, 1, 10}); // top at y = 0
    struct Case {
        const char* name;
        glm::vec3 at;
        bool touching, grounded, close;
        glm::vec3 normal; // direction
    };
    // The rays start 0.5 below the car's origin, so the heights 1.0, 1.02, 1.3 and 4 leave 0.5,
    // 0.52, 0.8 and 3.5 to the floor. In the edge case the front ray stands at z = 4.7 + 0.45 =
    // 5.15, past the floor's end at 5. With no hit at all the normal is still expected to point
    // straight up.
    std::vector<Case> cases = {
        // resting: the rays' start 0.5 above the floor, the capsule radius
        {"flat", {0, 1.0f, 0}, true, true, true, {0, 1, 0}},
        // 0.02 higher: not touching, still grounded
        {"hovering", {0, 1.02f, 0}, false, true, true, {0, 1, 0}},
        // higher still but within reach of the rays
        {"close", {0, 1.3f, 0}, false, false, true, {0, 1, 0}},
        {"airborne", {0, 4, 0}, false, false, false, {0, 1, 0}},
        // front ray over the edge at z = 5: three rays hit
        {"edge", {0, 1.0f, 4.7f}, true, true, true, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        Car car = MakeCar(c.at, true);
        GroundInfo g = Check(car);
        EXPECT_EQ(g.isCapsuleTouching, c.touching) << c.name;
        EXPECT_EQ(g.isGrounded, c.grounded) << c.name;
        EXPECT_EQ(g.isCloseToGround, c.close) << c.name;
        // For unit vectors a dot product above 0.999 means less than about 2.6 degrees apart; the
        // next check makes sure the length is 1.
        EXPECT_GT(glm::dot(g.normal, c.normal), 0.999f) << c.name;
        EXPECT_NEAR(glm::length(g.normal), 1, 1e-4) << c.name;
        // Removed at once because no tick runs in this loop, and the next car's check must not
        // meet this capsule.
        engine::DestroyImmediate(car.go);
    }
}

TEST_F(CarFixture, SlopeNormalComesFromTheFourHitPoints) {
    Floor({0, -0.5f, 0}, {10, 1, 10}, 20);
    Car car = MakeCar({0, 1.2f, 0}, true);
    // The front and rear rays are 0.9 apart, so on this slope the front hit lies 0.9 * tan(20°) =
    // 0.33 lower than the rear one. That difference is what the normal has to reproduce.
    GroundInfo g = Check(car);
    glm::vec3 slope = glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)) * glm::vec3(0, 1, 0);
    EXPECT_TRUE(g.isCloseToGround);
    EXPECT_GT(glm::dot(g.normal, slope), 0.999f);
}

TEST_F(CarFixture, OneHittingRayGivesItsSurfaceNormal) {
    // A tilted block under the front ray only (wide enough that the ray meets its top face,
    // not its rounded edge).
    Floor({0, -0.1f, 0.45f}, {0.3f, 0.2f, 0.3f}, 10);
    // The block covers roughly z = 0.29 to 0.61. The side rays at z = 0 and the rear one at -0.45
    // miss it, and a single point defines no plane, so the normal must come from the surface that
    // was hit.
    Car car = MakeCar({0, 1.0f, 0}, true);
    GroundInfo g = Check(car);
    glm::vec3 tilted = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0)) * glm::vec3(0, 1, 0);
    EXPECT_TRUE(g.isGrounded);
    EXPECT_GT(glm::dot(g.normal, tilted), 0.999f);
}

TEST_F(CarFixture, MovingAwayFromTheGroundIsNotGrounded) {
    Floor({0, -0.5f, 0}, {10, 1, 10});
    // Within grounded reach of the floor even with the rays moved up by the velocity...
    Car car = MakeCar({0, 0.96f, 0}, true);
    // The rays start 0.46 above the floor, and 3 * 0.02 = 0.06 of upward motion makes that 0.52,
    // the gap at which the hovering car above is still grounded. Distance alone therefore cannot
    // explain a negative answer.
    car.movement->m_Velocity = {0, 3, 0};
    GroundInfo g = Check(car);
    EXPECT_TRUE(g.isCloseToGround);
    // ...but moving away from it.
    EXPECT_FALSE(g.isGrounded);
    // The same speed along the floor keeps the car grounded, so it is the direction that decides.
    car.movement->m_Velocity = {0, 0, 3};
    EXPECT_TRUE(Check(car).isGrounded);
}

TEST_F(CarFixture, RayWhoseOnlyHitIsTheOwnCapsuleHitsNothing) {
    Car car = MakeCar({0, 1.0f, 0}, true);
    engine::Physics::SyncTransforms();
    engine::RaycastHit hit;
    // The capsule spans y = 0 to 2, so this ray from y = 3 meets it first, after 1 unit. A hit on
    // the car itself must not be reported.
    EXPECT_FALSE(car.movement->GetNearestFromRaycast({0, 3, 0}, {0, -1, 0}, 10, hit));
    Floor({0, -0.5f, 0}, {10, 1, 10});
    engine::Physics::SyncTransforms();
    // The floor lies behind the capsule on the same ray and must still be found, at 3 units. The
    // assertion stops the test here on a miss, since the distance would then mean nothing.
    ASSERT_TRUE(car.movement->GetNearestFromRaycast({0, 3, 0}, {0, -1, 0}, 10, hit));
    EXPECT_NEAR(hit.distance, 3, 1e-3);
}

TEST_F(CarFixture, HopRisesByTheHopSpeedAndLandsAgain) {
    Floor({0, -0.5f, 0}, {20, 1, 20});
    // Starting 0.05 above the resting height makes the car land first, which gives the first
    // grounded event.
    Car car = MakeCar({0, 1.05f, 0});
    // This value acts as a take-off speed, not as a height: 4 gives a rise of about 0.82.
    car.attributes->hopHeight_ = 4;
    std::vector<std::string> events;
    car.movement->OnHop.Add([&] { events.push_back("hop"); });
    car.movement->OnBecomeAirborne.Add([&] { events.push_back("airborne"); });
    car.movement->OnBecomeGrounded.Add([&] { events.push_back("grounded"); });
    t.RunFor(0.5);
    ASSERT_EQ(events, (std::vector<std::string>{"grounded"}));
    float rest = car.go->transform()->position().y;

    engine::Input::Scripted().Key(engine::KeyCode::Space);
    float top = rest;
    // The peak has to be sampled on each tick. The flight takes about 2 * 4 / 9.81 = 0.82 seconds,
    // and the loop must outlast it for the landing to be logged.
    for (int i = 0; i < 120; ++i) {
        t.Tick();
        top = std::max(top, car.go->transform()->position().y);
    }
    // v^2 / 2g for 4 units per second: 0.82.
    EXPECT_NEAR(top - rest, 16 / (2 * 9.81f), 0.1f);
    // The list still begins with the first landing; hop must come before airborne, and each later
    // event may appear just once.
    EXPECT_EQ(events, (std::vector<std::string>{"grounded", "hop", "airborne", "grounded"}));
    EXPECT_NEAR(car.go->transform()->position().y, rest, 0.02f);
}

TEST_F(CarFixture, DrivesForwardOnTheGroundWithTheKeys) {
    Floor({0, -0.5f, 0}, {40, 1, 40});
    Car car = MakeCar({0, 1.0f, 0});
    // Lets the car settle on the floor before the key goes down.
    t.RunFor(0.3);
    engine::Input::Scripted().KeyDown(engine::KeyCode::UpArrow);
    t.RunFor(1.0);
    engine::Input::Scripted().KeyUp(engine::KeyCode::UpArrow);
    glm::vec3 p = car.go->transform()->position();
    // Only a lower bound is set for the distance driven, while x shows that the car does not drift
    // sideways.
    EXPECT_GT(p.z, 2.0f);
    EXPECT_NEAR(p.x, 0, 0.05f);
}
