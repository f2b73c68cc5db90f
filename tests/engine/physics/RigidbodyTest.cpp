/*
 * Steps rigid bodies through time and checks their position, velocity and sleep state against
 * values worked out by hand. Each test builds a scene in a fresh TestEngine, advances it with
 * Tick, RunFrames or RunFor, and reads the outcome from the body or the object's transform.
 * Impulses show in the velocity at once while forces wait for the next step, so the place of a
 * Tick among the checks matters. Where a step length is given it is 0.02 s, so 50 frames make one
 * second.
 */
#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include "PhysicsTestSupport.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace physicstest;

TEST(Rigidbody, SmallSphereFallsOntoBoxAndRestsOnIt) {
    TestEngine t;
    Floor(0);
    auto* ball = Ball("Ball", {0, 1, 0}, 0.1f);
    auto* rb = ball->GetComponent<Rigidbody>();
    t.RunFor(0.2);
    EXPECT_LT(ball->transform()->position().y, 0.9f); // the pose is written back while falling
    t.RunFor(3);
    glm::vec3 p = ball->transform()->position();
    // At rest the centre is one radius above the floor's top.
    EXPECT_NEAR(p.y, 0.1f, 0.005f);
    EXPECT_NEAR(p.x, 0, 1e-4f);
    EXPECT_NEAR(p.z, 0, 1e-4f);
    EXPECT_LT(glm::length(rb->velocity()), 0.01f);
    EXPECT_TRUE(rb->IsSleeping());
}

TEST(Rigidbody, ForceModesChangeVelocityByTheirRules) {
    struct Case {
        ForceMode mode;
        float mass;
        glm::vec3 push;
        glm::vec3 immediate; // velocity right after the call
        glm::vec3 afterStep; // velocity after one 0.02 s step
    };
    // Must equal the step given to TestEngine below, or the Force and Acceleration rows no longer
    // hold.
    const float dt = 0.02f;
    // Impulse and Force are divided by the mass, the other two modes are not: an impulse of 3 on
    // mass 2 gives 1.5, and a force of 150 on mass 3 gives 50 * 0.02 = 1 after one step. Only
    // Impulse and VelocityChange act before the step.
    const Case cases[] = {
        {ForceMode::Impulse, 1, {3, 0, 0}, {3, 0, 0}, {3, 0, 0}},
        {ForceMode::Impulse, 2, {3, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, 0}},
        {ForceMode::VelocityChange, 4, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}},
        {ForceMode::Force, 1, {150, 0, 0}, {0, 0, 0}, {150 * dt, 0, 0}},
        {ForceMode::Force, 3, {150, 0, 0}, {0, 0, 0}, {50 * dt, 0, 0}},
        {ForceMode::Acceleration, 5, {0, 10, 0}, {0, 0, 0}, {0, 10 * dt, 0}},
    };
    for (const Case& c : cases) {
        TestEngine t(0.02);
        // Gravity is off so that the push alone changes the velocity.
        auto* ball = Ball("Ball", {0, 5, 0}, 0.1f, false);
        auto* rb = ball->GetComponent<Rigidbody>();
        // Set before the push, because an impulse is divided by the mass during the call.
        rb->mass = c.mass;
        rb->AddForce(c.push, c.mode);
        glm::vec3 v = rb->velocity();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.immediate[i], 1e-4f) << int(c.mode);
        t.Tick();
        v = rb->velocity();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.afterStep[i], 1e-4f) << int(c.mode);
        // A force lasts one step only.
        t.Tick();
        glm::vec3 later = rb->velocity();
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(later[i], c.afterStep[i], 1e-4f) << int(c.mode);
    }
}

TEST(Rigidbody, GravityAndFrozenAxes) {
    TestEngine t(0.02);
    auto* falling = Ball("Falling", {0, 10, 0}, 0.1f);
    auto* held = Ball("Held", {2, 10, 0}, 0.1f);
    // Gravity still applies to this body; only its movement along y is locked.
    held->GetComponent<Rigidbody>()->constraints = kFreezePositionY;
    auto* floating = Ball("Floating", {4, 10, 0}, 0.1f);
    floating->GetComponent<Rigidbody>()->useGravity = false;
    t.RunFrames(50); // one second
    // Each step adds 9.81 * 0.02, so 50 steps reach 9.81. The same steps add up to a fall of 9.81
    // * 0.0004 * 1275 = 5.003 against the exact 4.905, which the position tolerance below allows
    // for.
    EXPECT_NEAR(falling->GetComponent<Rigidbody>()->velocity().y, -9.81f, 1e-3f);
    // Semi-implicit steps fall a little further than the exact half g t^2.
    EXPECT_NEAR(falling->transform()->position().y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(held->transform()->position().y, 10);
    EXPECT_FLOAT_EQ(floating->transform()->position().y, 10);
}

TEST(Rigidbody, FrozenRotationKeepsOrientationUnderOffCentreHits) {
    // The free run is the control: it shows that this hit is strong enough to turn the bar when
    // nothing holds it.
    for (bool frozen : {false, true}) {
        TestEngine t(0.02);
        // The bar reaches from x -1 to 1, so a ball at x 0.9 strikes near its end.
        auto* target = Box("Target", {0, 0, 0}, {2, 0.4f, 0.4f});
        auto* rb = target->AddComponent<Rigidbody>();
        rb->useGravity = false;
        if (frozen) rb->SetFreezeRotation(true);
        // A heavy ball strikes the far end of the bar.
        auto* ball = Ball("Ball", {0.9f, 0, -2}, 0.15f, false);
        auto* brb = ball->GetComponent<Rigidbody>();
        brb->mass = 5;
        brb->SetVelocity({0, 0, 8});
        // The ball has a gap of 1.65 to cover at speed 8, about 0.21 s, so 0.8 s leaves time for
        // the bar to move on after the hit.
        t.RunFrames(40);
        glm::quat q = target->transform()->rotation();
        float angle = glm::angle(q);
        if (frozen) {
            EXPECT_NEAR(angle, 0, 1e-5f);
            EXPECT_GT(target->transform()->position().z, 0.05f); // it was hit
        } else {
            EXPECT_GT(angle, 0.1f); // the same hit turns a free body
        }
    }
}

TEST(Rigidbody, KinematicBodyFollowsMovesAndPushesDynamicOnes) {
    TestEngine t(0.02);
    auto* pusher = Box("Pusher", {0, 0.5f, 0}, {1, 1, 1});
    auto* krb = pusher->AddComponent<Rigidbody>();
    krb->isKinematic = true;
    Floor(0);
    // Starts 0.4 clear of the pusher's face at x 0.5, so contact comes after about 20 of the moves
    // below.
    auto* ball = Ball("Ball", {1.0f, 0.1f, 0}, 0.1f);
    t.RunFrames(5);
    EXPECT_FLOAT_EQ(pusher->transform()->position().y, 0.5f); // no gravity on kinematic bodies
    for (int i = 0; i < 50; ++i) {
        // One move per step, each from the body's current position: 50 moves of 0.02 take the
        // centre to x 1.0 and the front face to 1.5.
        krb->MovePosition(krb->position() + glm::vec3(0.02f, 0, 0));
        t.Tick();
    }
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-4f);
    EXPECT_GT(ball->transform()->position().x, 1.5f); // pushed ahead of the box
    // Forces do not move a kinematic body.
    krb->AddForce({100, 0, 0}, ForceMode::Impulse);
    // Gives the impulse a step in which it could act before the position is compared again.
    t.Tick();
    EXPECT_NEAR(pusher->transform()->position().x, 1.0f, 1e-4f);
}

TEST(Rigidbody, DragSlowsABody) {
    TestEngine t(0.02);
    auto* ball = Ball("Ball", {0, 0, 0}, 0.1f, false);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->drag = 1;
    rb->SetVelocity({2, 0, 0});
    // If the ray cast or SyncTransforms applied drag too, the factor 0.98 would count more than 50
    // times and the speed would end below 2 * 0.98^50, about 0.728.
    for (int i = 0; i < 50; ++i) {
        // Queries between steps bring the world up to date but must not slow it again.
        Physics::Raycast({0, 5, 0}, {0, -1, 0});
        t.Tick();
        Physics::SyncTransforms();
    }
    // (1 - drag * dt) per step for one second.
    EXPECT_NEAR(rb->velocity().x, 2 * std::pow(0.98f, 50.0f), 1e-3f);
}

TEST(Rigidbody, SleepingBodyWakesWhenMovedByHand) {
    TestEngine t(0.02);
    Floor(0);
    auto* ball = Ball("Ball", {0, 0.1f, 0}, 0.1f);
    auto* rb = ball->GetComponent<Rigidbody>();
    t.RunFor(4);
    // The wake-up below proves nothing unless the body is really asleep first.
    ASSERT_TRUE(rb->IsSleeping());
    // Moves the transform, not the body, so the next step has to notice the change and wake the
    // body.
    ball->transform()->SetPosition({0, 1, 0});
    t.Tick();
    EXPECT_FALSE(rb->IsSleeping());
    t.RunFor(0.2);
    EXPECT_LT(ball->transform()->position().y, 0.95f);
}

TEST(Rigidbody, SameInputsGiveTheSameMotion) {
    // Each run has its own engine, and only plain positions leave the lambda, so the runs share no
    // objects.
    auto run = [] {
        TestEngine t(0.02);
        Floor(0);
        std::vector<GameObject*> balls;
        for (int i = 0; i < 11; ++i) {
            // Heights differ by 0.25, more than the diameter of 0.2, so no balls overlap at the
            // start. The sideways offsets keep the column from landing as a straight stack.
            auto* b = Ball("B" + std::to_string(i), {0.05f * i, 0.3f + 0.25f * i, 0.03f * i}, 0.1f);
            b->GetComponent<Rigidbody>()->SetFreezeRotation(true);
            balls.push_back(b);
        }
        balls[3]->GetComponent<Rigidbody>()->AddForce({1.5f, 0, 0.5f}, ForceMode::Impulse);
        t.RunFor(3);
        std::vector<glm::vec3> out;
        for (auto* b : balls)
            out.push_back(b->transform()->position());
        return out;
    };
    auto first = run();
    auto second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compared exactly, without a tolerance: even a rounding difference between runs is a failure.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << i;
}

TEST(Rigidbody, SleepingBodyWakesWhenWhatItRestsOnGoesAway) {
    enum class Change { Deactivate, MoveDown, Destroy };
    // The ball itself is not touched in any of these cases; the change to its support has to wake
    // it, or it would hang in the air at 0.1.
    for (Change change : {Change::Deactivate, Change::MoveDown, Change::Destroy}) {
        TestEngine t(0.02);
        auto* floor = Floor(0);
        auto* ball = Ball("Ball", {0, 0.1f, 0}, 0.1f);
        auto* rb = ball->GetComponent<Rigidbody>();
        t.RunFor(4);
        ASSERT_TRUE(rb->IsSleeping());
        if (change == Change::Deactivate)
            floor->SetActive(false);
        else if (change == Change::MoveDown)
            floor->transform()->SetPosition({0, -3, 0});
        else
            Destroy(floor);
        // Half a second of free fall is about 1.2, taking the ball to roughly -1.1. The lowered
        // floor has its top at -2.5, so it does not catch the ball first.
        t.RunFor(0.5);
        EXPECT_LT(ball->transform()->position().y, -0.5f) << int(change);
    }
}

TEST(Rigidbody, SleepAndWakeUpByHand) {
    TestEngine t(0.02);
    auto* ball = Ball("Ball", {0, 5, 0}, 0.1f);
    auto* rb = ball->GetComponent<Rigidbody>();
    t.RunFor(0.2);
    // Called in mid-fall: sleep also drops the velocity, so waking later starts again from rest.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->velocity(), glm::vec3(0));
    float y = ball->transform()->position().y;
    t.RunFor(0.2);
    // An exact match, since gravity must not act on a sleeping body.
    EXPECT_EQ(ball->transform()->position().y, y);
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    t.RunFor(0.2);
    EXPECT_LT(ball->transform()->position().y, y);
}

TEST(Rigidbody, MoveRotationTurnsAndTorqueSpins) {
    TestEngine t(0.02);
    auto* door = Box("Door", {0, 0, 0}, {1, 2, 0.1f});
    auto* krb = door->AddComponent<Rigidbody>();
    krb->isKinematic = true;
    glm::quat target = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    // The body reports the new rotation at once, while the object's transform is checked only
    // after a step.
    krb->MoveRotation(target);
    EXPECT_FLOAT_EQ(glm::dot(krb->rotation(), target), 1.0f); // reads back at once
    t.Tick();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::abs(glm::dot(door->transform()->rotation(), target)), 1, 1e-6f);

    // A torque impulse on a ball spins it at L / I, with I = 2/5 m r^2.
    auto* ball = Ball("Ball", {5, 0, 0}, 0.5f, false);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->mass = 2;
    // Without angular drag the spin stays constant for the angle check at the end.
    rb->angularDrag = 0;
    t.Tick();
    rb->AddTorque({0, 0.4f, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->angularVelocity().y, 0.4f / (0.4f * 2 * 0.25f), 1e-3f);
    rb->AddTorque({0, 1, 0}, ForceMode::VelocityChange);
    // VelocityChange ignores the inertia and adds 1 to the 2 rad/s already there.
    EXPECT_NEAR(rb->angularVelocity().y, 3, 1e-3f);
    t.RunFrames(10);
    glm::quat q = ball->transform()->rotation();
    // Ten steps are 0.2 s, which at 3 rad/s make 0.6 rad.
    EXPECT_NEAR(glm::angle(q), 3 * 0.2f, 1e-2f);
    EXPECT_NEAR(std::abs(glm::axis(q).y), 1, 1e-3f);
}

TEST(Rigidbody, SleepThresholdIsEnergyPerMass) {
    // A small ball spinning at 1.5 rad/s carries little energy (I/m = 0.004): it may sleep.
    // A large one spinning as fast carries much more and stays awake.
    for (float radius : {0.1f, 1.0f}) {
        TestEngine t(0.02);
        auto* ball = Ball("Ball", {0, 5, 0}, radius, false);
        auto* rb = ball->GetComponent<Rigidbody>();
        rb->angularDrag = 0;
        // Half of I/m times the speed squared is 0.0045 for the small ball and 0.45 for the large
        // one, a factor of 100 at the same spin.
        rb->SetAngularVelocity({0, 1.5f, 0});
        t.RunFor(3);
        // Both balls float free of any contact; only the one of radius 0.1 is expected to sleep.
        EXPECT_EQ(rb->IsSleeping(), radius < 0.5f) << radius;
    }
}
