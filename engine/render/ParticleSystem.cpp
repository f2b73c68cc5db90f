/*
 * Simulates particles on the CPU and keeps the emitter in RenderRegistry while it is enabled.
 * OnEnable either plays at once or leaves a request that Start picks up; Play seeds the generator
 * and starts a cycle with its burst. Update then calls Simulate, which ages, moves and removes
 * particles before emitting new ones, and applies the stop action once nothing is left alive.
 * Positions are in world or local space depending on worldSpace, and gravity is converted to
 * match.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

namespace {
uint32_t nextSeed = 0x9E3779B9u;
constexpr float kGravity = 9.81f;
} // namespace

ParticleSystem::~ParticleSystem() {
    if (registered_) RenderRegistry::Remove(this);
}

void ParticleSystem::Play() {
    // A system that is already playing is left alone; to restart the effect, call Stop first.
    if (playing_) return;
    playing_ = true;
    // With randomSeed at zero, the counter shared by all systems advances on each play, so effects
    // started together do not look identical. Unsigned overflow simply wraps.
    rng_.seed(randomSeed ? randomSeed : (nextSeed += 0x6D2B79F5u));
    StartCycle();
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    playRequested_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i)
        EmitOne();
}

void ParticleSystem::StartCycle() {
    cycleTime_ = 0;
    Emit(burstCount);
}

float ParticleSystem::Range(glm::vec2 r) {
    float t = std::uniform_real_distribution<float>(0, 1)(rng_);
    // Maps t from 0..1 onto the range: {2, 4} with t = 0.25 gives 2.5.
    return r.x + (r.y - r.x) * t;
}

void ParticleSystem::EmitOne() {
    // At the limit new particles are dropped rather than replacing older ones.
    if (int(particles_.size()) >= maxParticles) return;
    std::uniform_real_distribution<float> unit(0, 1);
    constexpr float kTwoPi = 2 * glm::pi<float>();
    glm::vec3 start(0), dir(0, 1, 0);
    switch (shape) {
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
        // A uniform height plus a uniform angle spreads directions evenly over the sphere; two
        // uniform angles would crowd the poles. The max below stops rounding from handing sqrt a
        // negative number.
        float z = 2 * unit(rng_) - 1, a = kTwoPi * unit(rng_);
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {r * std::cos(a), z, r * std::sin(a)};
        if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
        // Volume grows with the cube of the distance, so the cube root fills the ball evenly: a
        // draw of 0.125 lands at half the radius.
        start = dir * radius * std::cbrt(unit(rng_));
        break;
    }
    case ParticleShape::Cone: {
        // The square root spreads starts evenly over the disc. The same d sets the tilt, so a
        // particle at the centre flies straight up and one at the rim leans by the full coneAngle;
        // d = 0.5 with 25 degrees leans 12.5.
        float a = kTwoPi * unit(rng_), d = std::sqrt(unit(rng_));
        start = glm::vec3(std::cos(a), 0, std::sin(a)) * radius * d;
        float spread = glm::radians(coneAngle) * d;
        dir = {std::sin(spread) * std::cos(a), std::cos(spread), std::sin(spread) * std::sin(a)};
        break;
    }
    case ParticleShape::Ring: {
        float a = kTwoPi * unit(rng_);
        dir = {std::cos(a), 0, std::sin(a)};
        start = dir * radius;
        break;
    }
    }
    Particle p;
    p.velocity = dir * Range(startSpeed);
    p.position = start;
    // Converted once at birth, so particles in world space stay behind when the emitter moves.
    if (worldSpace && transform()) {
        p.position = transform()->TransformPoint(start);
        p.velocity = transform()->TransformDirection(p.velocity);
    }
    // The floor keeps the divisions by lifetime in ColorOf and SizeOf away from zero.
    p.lifetime = std::max(1e-3f, Range(startLifetime));
    p.size = Range(startSize);
    p.random = unit(rng_);
    particles_.push_back(p);
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    return Color::Lerp(startColor, endColor, p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // For example, size 0.2 with endSizeScale 0.4 halfway through life gives 0.2 * (1 - 0.6 * 0.5)
    // = 0.14.
    return p.size * (1 + (endSizeScale - 1) * t);
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    // Age and move the particles that exist, then emit, so that new ones start at age 0.
    glm::vec3 pull(0, -kGravity * gravity, 0);
    // Local particles need the pull in local axes, or a rotated emitter would make them fall
    // sideways.
    if (!worldSpace && transform()) pull = transform()->InverseTransformDirection(pull);
    // Clamped because a long frame with strong drag would otherwise turn the factor negative and
    // reverse the velocity. Drag 2 over 0.1 s keeps 0.8 of it.
    float keep = std::max(0.0f, 1 - drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity * keep + pull * dt;
        p.position += p.velocity * dt;
    }
    // Expired particles go before emission, which frees their room under maxParticles.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (!playing_) return;
    // Counting emissions from the cycle's start keeps the rate exact over uneven frames.
    float before = cycleTime_;
    cycleTime_ += dt;
    if (rateOverTime > 0) {
        auto emitted = [&](float t) {
            // Whole particles due by time t. At rate 10, moving from 0.25 s to 0.42 s emits 4 - 2
            // = 2. The small offset saves a product that rounds to just under a whole number, and
            // the min ends emission at duration.
            return int(std::floor(std::min(t, duration) * rateOverTime + 1e-4f));
        };
        Emit(emitted(cycleTime_) - emitted(before));
    }
    if (cycleTime_ >= duration) {
        if (loop) {
            // Without looping, playing_ stays true past duration until the last particle has died.
            StartCycle();
        } else if (particles_.empty()) {
            playing_ = false;
        }
    }
}

void ParticleSystem::Start() {
    if (playRequested_) Play();
    playRequested_ = false;
}

void ParticleSystem::Update() {
    bool wasAlive = IsAlive();
    Simulate(Time::deltaTime());
    // Acts only on the change from alive to finished within this update, so an idle system does
    // not trigger its stop action every frame.
    if (wasAlive && !IsAlive() && gameObject()) {
        if (stopAction == ParticleStopAction::Destroy)
            Destroy(gameObject());
        else if (stopAction == ParticleStopAction::Disable)
            gameObject()->SetActive(false);
    }
}

void ParticleSystem::OnEnable() {
    if (!registered_) RenderRegistry::Add(this);
    registered_ = true;
    // Plays from Start (or at once when enabled again later), after the prefab has set the
    // properties.
    if (playOnAwake) {
        if (started())
            Play();
        else
            playRequested_ = true;
    }
}

void ParticleSystem::OnDisable() {
    if (registered_) RenderRegistry::Remove(this);
    registered_ = false;
    // Also withdraws a play request still waiting for Start.
    Stop(true);
}

void ParticleSystem::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("duration", duration);
    ar.Field("loop", loop);
    ar.Field("playOnAwake", playOnAwake);
    ar.Field("startLifetime", startLifetime);
    ar.Field("startSpeed", startSpeed);
    ar.Field("startSize", startSize);
    ar.Field("startColor", startColor);
    ar.Field("endColor", endColor);
    ar.Field("endSizeScale", endSizeScale);
    ar.Field("gravity", gravity);
    ar.Field("drag", drag);
    ar.Field("burstCount", burstCount);
    ar.Field("rateOverTime", rateOverTime);
    ar.Field("maxParticles", maxParticles);
    ar.Field("shape", shape);
    ar.Field("radius", radius);
    ar.Field("coneAngle", coneAngle);
    ar.Field("worldSpace", worldSpace);
    ar.Field("blend", blend);
    ar.Field("stopAction", stopAction);
    ar.Field("randomSeed", randomSeed);
}

} // namespace engine
