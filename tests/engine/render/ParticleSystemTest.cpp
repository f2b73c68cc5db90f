/*
 * Runs particle systems for a known number of frames and checks counts, ages, colours, speeds and
 * positions against values worked out by hand. Systems come from one helper with a fixed seed and
 * start on the first tick, so a test can still change their settings before ticking. New particles
 * are also aged by the tick that creates them, which is why the frame counts below are one lower
 * than the lifetimes suggest. Further tests cover looping, stopping, the particle limit, the
 * registry and the prefab round trip.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefab.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderRegistry.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {
// Equal ends of the lifetime range make the whole burst die on the same frame.
ParticleSystem* NewBurst(int count, glm::vec2 lifetime = {0.5f, 0.5f}) {
    auto* p = GameObject::Create("Hit")->AddComponent<ParticleSystem>();
    p->burstCount = count;
    p->startLifetime = lifetime;
    p->randomSeed = 7;
    return p;
}
} // namespace

TEST(ParticleSystem, BurstPlaysOnAwakeAndDiesWithItsParticles) {
    TestEngine t(0.1);
    auto* p = NewBurst(25);
    EXPECT_EQ(p->particleCount(), 0); // plays from Start
    t.Tick();
    EXPECT_EQ(p->particleCount(), 25);
    EXPECT_TRUE(p->isPlaying());
    // The first tick already aged the particles to 0.1, so three more bring them to 0.4, still
    // short of 0.5.
    t.RunFrames(3);
    EXPECT_EQ(p->particleCount(), 25);
    t.RunFrames(1); // age 0.5 reached
    EXPECT_EQ(p->particleCount(), 0);
    t.RunFrames(10);
    EXPECT_FALSE(p->IsAlive());
}

TEST(ParticleSystem, ColourAndSizeFollowTheirLife) {
    TestEngine t(0.1);
    auto* p = NewBurst(1, {1, 1});
    p->startSize = {0.2f, 0.2f};
    p->endSizeScale = 0.5f;
    p->startColor = Color(1, 0, 0, 1);
    p->endColor = Color(0, 0, 1, 0);
    t.Tick(); // born, then aged by one frame
    // One tick plus four gives an age of 0.5 out of a lifetime of 1, exactly halfway.
    t.RunFrames(4);
    const auto& q = p->particles().at(0);
    EXPECT_NEAR(q.age, 0.5f, 1e-5);
    Color c = p->ColorOf(q);
    EXPECT_NEAR(c.r, 0.5f, 1e-5);
    EXPECT_NEAR(c.b, 0.5f, 1e-5);
    EXPECT_NEAR(c.a, 0.5f, 1e-5);
    // Halfway between full size and the end scale of 0.5 is 0.75, and 0.2 * 0.75 = 0.15.
    EXPECT_NEAR(p->SizeOf(q), 0.15f, 1e-5);
}

TEST(ParticleSystem, ShapesSendParticlesTheirWay) {
    TestEngine t(0.01);
    struct Case {
        ParticleShape shape;
        const char* name;
    };
    for (Case c : std::vector<Case>{{ParticleShape::Sphere, "sphere"},
                                    {ParticleShape::Hemisphere, "hemisphere"},
                                    {ParticleShape::Cone, "cone"},
                                    {ParticleShape::Ring, "ring"}}) {
        SCOPED_TRACE(c.name);
        auto* p = NewBurst(200, {5, 5});
        p->shape = c.shape;
        p->radius = 1;
        p->coneAngle = 20;
        p->startSpeed = {1, 1};
        p->transform()->SetPosition({10, 0, 0});
        t.Tick();
        for (auto& q : p->particles()) {
            glm::vec3 local = q.position - glm::vec3(10, 0, 0);
            ASSERT_NEAR(glm::length(q.velocity), 1, 1e-4);
            // Particles start within the radius of 1 and move 0.01 in the single tick, so 0.02
            // leaves a little room.
            ASSERT_LE(glm::length(local), 1 + 0.02f);
            if (c.shape == ParticleShape::Hemisphere) {
                ASSERT_GE(q.velocity.y, 0);
            }
            if (c.shape == ParticleShape::Cone) {
                // The speed is 1, so the upward part is the cosine of the angle from straight up:
                // at least about 0.94 inside 20 degrees.
                ASSERT_GE(q.velocity.y, std::cos(glm::radians(20.0f)) - 1e-4);
            }
            if (c.shape == ParticleShape::Ring) {
                ASSERT_NEAR(q.velocity.y, 0, 1e-6);
                // Ring particles must start on the circle itself, not somewhere inside it.
                ASSERT_NEAR(glm::length(glm::vec2(local.x, local.z)), 1, 0.02f);
            }
        }
        // Each system is removed before the next shape is tried.
        Destroy(p->gameObject());
        t.Tick();
    }
}

TEST(ParticleSystem, GravityPullsAndWorldSpaceParticlesStayBehind) {
    TestEngine t(0.1);
    auto* p = NewBurst(1, {10, 10});
    // With no speed and no radius the particle starts at the origin, and gravity alone can move
    // it.
    p->startSpeed = {0, 0};
    p->radius = 0;
    p->gravity = 1;
    t.Tick();
    p->transform()->SetPosition({5, 0, 0}); // world-space particles stay behind
    t.RunFrames(9);
    const auto& q = p->particles().at(0);
    EXPECT_NEAR(q.position.x, 0, 1e-4);
    // Ten frames of 0.1 make one second, so a gravity factor of 1 gives the full 9.81 downwards.
    EXPECT_NEAR(q.velocity.y, -9.81f, 1e-3);
}

TEST(ParticleSystem, LoopsRateAndStopActions) {
    TestEngine t(0.1);
    auto* p = NewBurst(0, {0.3f, 0.3f});
    p->loop = true;
    p->duration = 0.5f;
    p->rateOverTime = 20; // two per frame
    // Three seconds run through the duration of 0.5 several times, so a system that did not loop
    // would have stopped.
    t.RunFrames(30);
    EXPECT_TRUE(p->isPlaying());
    // Two particles a frame times three frames of life gives 6.
    EXPECT_EQ(p->particleCount(), 6); // three frames of life
    p->Stop();
    // Stopping ends the emission but leaves living particles to finish; four frames outlast their
    // 0.3 seconds.
    t.RunFrames(4);
    EXPECT_FALSE(p->IsAlive());

    auto* once = NewBurst(3, {0.2f, 0.2f});
    once->duration = 0.2f;
    once->stopAction = ParticleStopAction::Destroy;
    // The handle turns false once its object is gone, which a plain pointer could not show.
    Ref<GameObject> ref(once->gameObject());
    t.RunFrames(5);
    EXPECT_FALSE(ref);

    auto* limited = NewBurst(50);
    // The limit cuts the burst of 50 down to 10.
    limited->maxParticles = 10;
    t.Tick();
    EXPECT_EQ(limited->particleCount(), 10);
    // Switching off the object must drop its particles and its registry entry at once, with no
    // tick between.
    limited->gameObject()->SetActive(false);
    EXPECT_EQ(limited->particleCount(), 0);
    EXPECT_EQ(std::count(RenderRegistry::particleSystems().begin(),
                         RenderRegistry::particleSystems().end(), limited),
              0);
}

TEST(ParticleSystem, SameSeedSameParticles) {
    TestEngine t(0.1);
    auto* a = NewBurst(20);
    auto* b = NewBurst(20);
    t.Tick();
    // The positions must match exactly, with no tolerance, because equal seeds should give the
    // same random numbers.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(a->particles()[size_t(i)].position, b->particles()[size_t(i)].position);
}

TEST(ParticleSystem, PrefabRoundTripKeepsTheEffect) {
    TestEngine t;
    auto* p = NewBurst(12);
    p->shape = ParticleShape::Ring;
    p->endColor = Color(1, 0.5f, 0, 0);
    p->stopAction = ParticleStopAction::Destroy;
    p->blend = BlendMode::Transparent;
    // Writing and reading use separate contexts, so the copy can rely on nothing but the JSON.
    PrefabContext ctx;
    auto json = WriteGameObject(*p->gameObject(), ctx);
    PrefabContext readCtx;
    auto copy = BuildGameObject(json, readCtx, "");
    auto* q = copy->GetComponent<ParticleSystem>();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->burstCount, 12);
    EXPECT_EQ(q->shape, ParticleShape::Ring);
    EXPECT_EQ(q->endColor, p->endColor);
    EXPECT_EQ(q->stopAction, ParticleStopAction::Destroy);
    EXPECT_EQ(q->blend, BlendMode::Transparent);
    EXPECT_EQ(q->randomSeed, 7u);
}
