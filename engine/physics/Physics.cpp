/*
 * Routes the static settings and queries to the state of the current engine. Settings live in an
 * engine system fetched on each access, or in a process-wide set when no engine runs. Queries look
 * the world up with Find and report nothing when there is none. The raycasts all end in the
 * world's RaycastAll, whose nearest-first order lets the single-hit form take the front entry.
 * Queries into a caller's buffer collect in static vectors first, so they must not run on several
 * threads at once.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

namespace {

// Holds an engine's settings for as long as the engine lives; it joins no phase.
struct PhysicsSettingsSystem final : EngineSystem {
    PhysicsSettings settings;
};

// The reference points into the current engine's settings, so fetch it anew for each use.
std::array<uint32_t, 32>& IgnoredLayers() {
    return Physics::Settings().ignoredLayers;
}

// UseGlobal is resolved at the moment of the query, so a changed setting counts from the next one;
// the other two values override it.
bool HitTriggers(QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::UseGlobal) return Physics::queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
}

// Keeps its capacity between queries, which spares them an allocation. The next query reuses it,
// so hits must be copied out before returning.
std::vector<RaycastHit>& Scratch() {
    static std::vector<RaycastHit> hits;
    return hits;
}

} // namespace

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

// Prefers the body's transform, so a hit on a child collider leads to the object that moves as a
// whole. A static collider gives its own.
Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    Rigidbody* rb = rigidbody();
    return rb ? rb->transform() : collider->transform();
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Each mask has 32 bits and the table 32 entries; a layer outside 0 to 31 would index past the
    // table or shift too far, so the call does nothing.
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
    auto& m = IgnoredLayers();
    if (ignore) {
        // The pair is stored both ways. Ignoring layers 3 and 5 sets bit 5 (32) in entry 3 and bit
        // 3 (8) in entry 5.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    // Reads one direction only, relying on both entries of a pair being kept alike.
    return (IgnoredLayers()[a] >> b) & 1u;
}

PhysicsSettings& Physics::Settings() {
    if (Engine* engine = Engine::CurrentOrNull())
        return engine->EnsureSystem<PhysicsSettingsSystem>().settings;
    // Outlives any engine: values set while none runs stay until changed or reset in that same
    // state.
    static PhysicsSettings outside;
    return outside;
}

void Physics::ResetSettings() {
    // Assigns through the reference, so only the set in effect now is reset.
    Settings() = PhysicsSettings{};
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers,
                      const Collider* ignore) {
    // Cleared before anything can return, so a miss leaves a null collider and an infinite
    // distance, not an earlier hit.
    hit = RaycastHit{};
    auto* w = PhysicsWorld::Find();
    if (!w) return false;
    auto& hits = Scratch();
    if (w->RaycastAll(origin, direction, maxDistance, layerMask, HitTriggers(triggers), ignore,
                      hits) == 0)
        return false;
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      uint32_t layerMask, QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

int Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                        std::span<RaycastHit> results, float maxDistance, uint32_t layerMask,
                        QueryTriggerInteraction triggers) {
    auto* w = PhysicsWorld::Find();
    if (!w) return 0;
    auto& hits = Scratch();
    int n = w->RaycastAll(origin, direction, maxDistance, layerMask, HitTriggers(triggers), nullptr,
                          hits);
    // With 5 hits and room for 3, the nearest 3 are copied and 3 is returned; a full buffer
    // therefore doesn't tell whether more were hit.
    int written = std::min(n, int(results.size()));
    std::copy_n(hits.begin(), written, results.begin());
    return written;
}

int Physics::RaycastNonAlloc(const Ray& ray, std::span<RaycastHit> results, float maxDistance,
                             uint32_t layerMask, QueryTriggerInteraction triggers) {
    return RaycastAll(ray.origin, ray.direction, results, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggerInteraction triggers) {
    // Fills a vector of its own, so the result stays valid after later queries.
    std::vector<RaycastHit> out;
    if (auto* w = PhysicsWorld::Find())
        w->RaycastAll(origin, direction, maxDistance, layerMask, HitTriggers(triggers), nullptr,
                      out);
    return out;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius,
                                              uint32_t layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    if (auto* w = PhysicsWorld::Find())
        w->OverlapSphere(center, radius, layerMask, HitTriggers(triggers), out);
    return out;
}

int Physics::OverlapSphereNonAlloc(const glm::vec3& center, float radius,
                                   std::span<Collider*> results, uint32_t layerMask,
                                   QueryTriggerInteraction triggers) {
    // Kept between calls for its capacity, like Scratch, but holding colliders instead of hits.
    static std::vector<Collider*> found;
    auto* w = PhysicsWorld::Find();
    if (!w) return 0;
    w->OverlapSphere(center, radius, layerMask, HitTriggers(triggers), found);
    // Colliders beyond the buffer's size are dropped, and the return value counts only those
    // written.
    int written = std::min(int(found.size()), int(results.size()));
    std::copy_n(found.begin(), written, results.begin());
    return written;
}

void Physics::SyncTransforms() {
    if (auto* w = PhysicsWorld::Find()) w->Sync();
}

} // namespace engine
