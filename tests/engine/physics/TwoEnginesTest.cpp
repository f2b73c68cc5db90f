// Two engines made one after the other in one process: the second starts from its own clean
// state, whatever the first did to its routine counters and physics settings.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

struct Host : Behaviour {};

// Frames from starting a routine that waits for the next physics step until it resumes.
int FramesUntilAfterFixedStep(TestEngine& t) {
    bool resumed = false;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    host->StartCoroutine(MakeRoutine([&]() -> Routine {
        co_yield WaitForFixedUpdate{};
        resumed = true;
    }));
    int frames = 0;
    while (!resumed && frames < 1000) {
        t.Tick();
        ++frames;
    }
    return frames;
}

// The fall speed of a free body after one second of steps.
float FallSpeedAfterOneSecond(TestEngine& t) {
    auto* ball = GameObject::Create("Ball");
    ball->AddComponent<SphereCollider>();
    auto* body = ball->AddComponent<Rigidbody>();
    t.RunFor(1.0);
    return body->velocity().y;
}

} // namespace

TEST(TwoEngines, TheSecondEngineHasItsOwnRoutineCountersAndPhysicsSettings) {
    int firstFrames = 0;
    float firstFall = 0;
    {
        TestEngine first;
        firstFrames = FramesUntilAfterFixedStep(first);
        firstFall = FallSpeedAfterOneSecond(first);
        first.RunFrames(100);
        Physics::gravity = {0, -1, 0};
        Physics::defaultContactOffset = 0.5f;
        Physics::queriesHitTriggers = false;
        Physics::IgnoreLayerCollision(8, 9);
    }
    TestEngine second;
    EXPECT_EQ(FramesUntilAfterFixedStep(second), firstFrames);
    EXPECT_EQ(glm::vec3(Physics::gravity), glm::vec3(0, -9.81f, 0));
    EXPECT_EQ(float(Physics::defaultContactOffset), 0.01f);
    EXPECT_TRUE(bool(Physics::queriesHitTriggers));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_NEAR(FallSpeedAfterOneSecond(second), firstFall, 1e-3);
}

// An engine made and dropped while another runs leaves the other's routines on time.
TEST(TwoEngines, AnEngineMadeAndDroppedMeanwhileLeavesTheRunningOnesRoutinesOnTime) {
    TestEngine running;
    running.RunFrames(100);
    bool resumed = false;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    host->StartCoroutine(MakeRoutine([&]() -> Routine {
        co_yield WaitForFixedUpdate{};
        resumed = true;
    }));
    Physics::gravity = {0, -2, 0};
    { TestEngine other; }
    EXPECT_EQ(glm::vec3(Physics::gravity), glm::vec3(0, -2, 0));
    int frames = 0;
    while (!resumed && frames < 1000) {
        running.Tick();
        ++frames;
    }
    EXPECT_LE(frames, 2);
}
