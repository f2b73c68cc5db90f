#pragma once
// ParticleSystem: a small effect of camera-facing soft dots for hits, portals, explosions and
// rings. Each cycle of DURATION seconds emits a burst at its start and RATE particles per
// second through it; every particle flies straight from the emitter shape (pulled by gravity,
// slowed by drag), fades from startColor to endColor and scales from 1 to endSizeScale over
// its life. Simulated in Update with scaled game time, so it runs (and tests) headless.
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

// Where particles start and which way they fly (local axes of the emitter).
enum class ParticleShape {
    Sphere = 0,     // anywhere in a ball of `radius`, outward
    Hemisphere = 1, // the upper half (+Y) of that ball
    Cone = 2,       // from a disc of `radius` along +Y, spread by `coneAngle`
    Ring = 3,       // on a circle of `radius` in the XZ plane, outward along it
};

enum class ParticleStopAction { None = 0, Disable = 1, Destroy = 2 };

class ParticleSystem : public Behaviour {
public:
    struct Particle {
        glm::vec3 position; // world space, or local when worldSpace is false
        glm::vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0.1f; // diameter at birth
        float random = 0;  // 0..1, for per-particle variation
    };

    ~ParticleSystem() override;

    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    glm::vec2 startLifetime{0.4f, 0.8f}; // min, max seconds
    glm::vec2 startSpeed{2, 4};
    glm::vec2 startSize{0.1f, 0.2f};
    Color startColor = Color::white();
    Color endColor = Color(1, 1, 1, 0);
    float endSizeScale = 0.4f;
    float gravity = 0; // multiples of 9.81 m/s^2 downwards
    float drag = 0;    // fraction of speed lost per second
    int burstCount = 30;
    float rateOverTime = 0;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Sphere;
    float radius = 0.1f;
    float coneAngle = 25; // degrees
    bool worldSpace = true;
    BlendMode blend = BlendMode::Additive;
    ParticleStopAction stopAction = ParticleStopAction::None;
    // Non-zero: the same particles on every play (tests, replays).
    uint32_t randomSeed = 0;

    void Play();
    // Stops emitting; live particles finish their lives unless CLEAR.
    void Stop(bool clear = false);
    void Clear();
    // Emits COUNT particles now, playing or not.
    void Emit(int count);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && (loop || cycleTime_ < duration); }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Colour and size of P at its age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // Seconds into the current cycle.
    float time() const { return cycleTime_; }

    // Advances the simulation by DT seconds (Update does it with Time::deltaTime).
    void Simulate(float dt);

    void Serialize(PrefabArchive& archive) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void StartCycle();
    float Range(glm::vec2 r);
    void EmitOne();

    std::vector<Particle> particles_;
    std::mt19937 rng_{1};
    bool playing_ = false;
    bool playRequested_ = false;
    float cycleTime_ = 0;
    bool registered_ = false;
};

} // namespace engine
