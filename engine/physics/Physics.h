#pragma once
// Physics: world settings and queries against the colliders of the running engine.
// Queries first bring the world up to date with transforms moved by hand.
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Ray.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = std::numeric_limits<float>::infinity();
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// The world settings of one engine: each engine starts from the defaults, whatever an earlier
// one in the same process changed.
struct PhysicsSettings {
    glm::vec3 gravity{0, -9.81f, 0};
    float defaultContactOffset = 0.01f;
    bool queriesHitTriggers = true;
    std::array<uint32_t, 32> ignoredLayers{}; // bit b of entry a: layers a and b do not meet
};

// One setting of the current engine, used like the plain static it stands for
// (`Physics::gravity = {0, -1, 0}`, `glm::vec3 g = Physics::gravity`).
template <class T, T PhysicsSettings::*Member> class PhysicsSetting {
public:
    operator T() const;
    T get() const { return *this; }
    PhysicsSetting& operator=(const T& value);
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // World settings of the current engine, read before each step.
    static inline PhysicsSetting<glm::vec3, &PhysicsSettings::gravity> gravity; // (0, -9.81, 0)
    // Colliders nearer to each other than this count as touching.
    static inline PhysicsSetting<float, &PhysicsSettings::defaultContactOffset>
        defaultContactOffset; // 0.01
    // What UseGlobal means; true.
    static inline PhysicsSetting<bool, &PhysicsSettings::queriesHitTriggers> queriesHitTriggers;
    // The settings of the current engine (a process-wide set when no engine runs).
    static PhysicsSettings& Settings();
    // Whether colliders on layers A and B collide and report contacts (all do by default).
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // Puts every setting back to its default (for tests).
    static void ResetSettings();

    // The nearest hit along the ray within MAX_DISTANCE on the layers of MASK. A ray does not
    // hit a convex collider it starts inside, nor the back of a mesh face. IGNORE, when
    // given, is skipped (a caster's own collider).
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal,
                        const Collider* ignore = nullptr);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction,
                        float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every hit along the ray, nearest first, into RESULTS (the nearest that fit); returns
    // how many were written. Allocates nothing once the world is warm.
    static int RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                          std::span<RaycastHit> results, float maxDistance = kInfinity,
                          uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int
    RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance = kInfinity,
                    uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit>
    RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
               uint32_t layerMask = LayerMask::kDefaultRaycastLayers,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Colliders touching or inside the sphere, in the order they joined the world.
    static std::vector<Collider*>
    OverlapSphere(const glm::vec3& center, float radius,
                  uint32_t layerMask = LayerMask::kEverything,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static int
    OverlapSphereNonAlloc(const glm::vec3& center, float radius, std::span<Collider*> results,
                          uint32_t layerMask = LayerMask::kEverything,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Applies transforms moved by hand to the world now (the step and queries do it anyway).
    static void SyncTransforms();
};

template <class T, T PhysicsSettings::*Member> PhysicsSetting<T, Member>::operator T() const {
    return Physics::Settings().*Member;
}

template <class T, T PhysicsSettings::*Member>
PhysicsSetting<T, Member>& PhysicsSetting<T, Member>::operator=(const T& value) {
    Physics::Settings().*Member = value;
    return *this;
}

} // namespace engine
