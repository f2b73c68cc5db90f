// Ray casts and overlap tests against the world.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/assets/Mesh.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// Answers ray casts, sphere overlaps and bounds requests straight from the Bullet world. Each
// query calls Sync first, so poses set by hand since the last step are seen. Bullet hands its hits
// to a callback object, which turns the body record in the object's user pointer, plus a child
// index, into a collider through ColliderOfChild. Ray casts and overlaps then filter by layer and
// sort their results, since Bullet's own order means nothing to a caller. The ray limit keeps the
// end point finite when the caller passes an infinite distance.
constexpr float kLongestRay = 1e6f;

// Layer 3 passes when bit 3 (value 8) of the mask is set. The range check comes before the shift,
// because shifting a 32-bit value by 32 or more, or by a negative count, is undefined.
bool OnMask(const Collider* c, uint32_t mask) {
    int layer = c->gameObject()->layer;
    return layer >= 0 && layer < 32 && (mask & (1u << layer));
}

// Whether POINT lies inside the convex collider: rays starting inside one do not hit it.
bool Inside(const Collider* c, const glm::vec3& point) {
    ColliderShape d = c->shape();
    // A mesh not marked convex counts as having no interior, so RaycastAll keeps its hits near
    // distance zero.
    if (d.type == ColliderShape::Type::Mesh && !d.convex) return false;
    const Transform* t = c->transform();
    // Only the rotation is undone, not the scale, so p stays in world units and the cases below
    // scale the sizes instead, as BuildShape does. The comparisons are strict: a point exactly on
    // the surface is outside.
    glm::vec3 p = glm::inverse(t->rotation()) * (point - t->TransformPoint(d.center));
    glm::vec3 s = glm::abs(t->lossyScale());
    switch (d.type) {
    case ColliderShape::Type::Sphere: {
        float r = std::abs(d.radius) * std::max({s.x, s.y, s.z});
        return glm::dot(p, p) < r * r;
    }
    case ColliderShape::Type::Box: {
        glm::vec3 half = glm::abs(d.size) * s * 0.5f;
        return std::abs(p.x) < half.x && std::abs(p.y) < half.y && std::abs(p.z) < half.z;
    }
    case ColliderShape::Type::Capsule:
    case ColliderShape::Type::Cylinder: {
        int axis = std::clamp(d.direction, 0, 2);
        // The larger of the two scales across the axis widens the radius, matching AxisScale, so
        // this test agrees with the shape Bullet holds.
        float radial = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        float r = std::abs(d.radius) * radial;
        float half = std::abs(d.height) * s[axis] * 0.5f;
        float along = p[axis];
        glm::vec3 across = p;
        across[axis] = 0;
        if (d.type == ColliderShape::Type::Cylinder)
            return std::abs(along) < half && glm::dot(across, across) < r * r;
        // Half the length of the straight part between the caps. With height 2 and radius 0.5 it
        // is 0.5, so a point 0.8 along the axis is 0.3 into a cap and must lie within 0.4 of the
        // axis. A height below twice the radius leaves a plain sphere.
        float straight = std::max(half - r, 0.0f);
        float beyond = std::max(std::abs(along) - straight, 0.0f);
        return glm::dot(across, across) + beyond * beyond < r * r;
    }
    case ColliderShape::Type::Mesh: {
        // A convex mesh: inside when inside its bounds (a close enough answer for a hull).
        if (!d.mesh) return false;
        // A negative scale swaps the corners: bounds from -1 to 3 scaled by -2 give 2 and -6. They
        // are therefore put back in order before the comparison.
        glm::vec3 lo = d.mesh->boundsMin() * t->lossyScale();
        glm::vec3 hi = d.mesh->boundsMax() * t->lossyScale();
        glm::vec3 a = glm::min(lo, hi), b = glm::max(lo, hi);
        glm::vec3 q = glm::inverse(t->rotation()) * (point - t->position());
        return glm::all(glm::greaterThan(q, a)) && glm::all(glm::lessThan(q, b));
    }
    }
    return false;
}

// Gathers every accepted hit along the ray instead of the nearest one. The pointers are borrowed
// from the caller and must outlive the ray test.
struct RayHits final : btCollisionWorld::RayResultCallback {
    struct Hit {
        float fraction;
        Collider* collider;
        glm::vec3 normal;
    };
    bool hitTriggers = true;
    uint32_t mask = 0;
    const Collider* ignore = nullptr;
    const PhysicsWorld* world = nullptr;
    std::vector<Hit>* hits = nullptr;
    Collider* (*childOf)(BodyRecord*, int) = nullptr;

    // Replaces Bullet's group and mask test. Layers are left to addSingleResult, because the
    // children of one compound can sit on different layers.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* b = static_cast<BodyRecord*>(o->getUserPointer());
        if (!b) return false;
        return hitTriggers || !b->isTrigger();
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        auto* b = static_cast<BodyRecord*>(r.m_collisionObject->getUserPointer());
        // For a compound, Bullet puts the child index in the triangle index field. For a lone mesh
        // the same field holds a real triangle number, so it is read as a child only for rigid
        // bodies.
        int child = -1;
        if (b->kind == BodyRecord::Kind::Rigid && r.m_localShapeInfo)
            child = r.m_localShapeInfo->m_triangleIndex;
        Collider* c = childOf(b, child);
        // Returning the unchanged closest fraction, here and below, keeps the ray at full length.
        // Returning the hit's own fraction would shorten it and lose colliders farther away.
        if (!c || c == ignore || !OnMask(c, mask)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        hits->push_back({float(r.m_hitFraction), c, ToGlm(n.normalized())});
        return m_closestHitFraction;
    }
};

} // namespace

int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             uint32_t mask, bool hitTriggers, const Collider* ignore,
                             std::vector<RaycastHit>& out) {
    out.clear();
    Sync();
    float len = glm::length(direction);
    // The negated comparisons also reject NaN. The output is already cleared, so a rejected ray
    // reports no hits.
    if (!(len > 1e-12f) || !(maxDistance > 0) || !std::isfinite(len)) return 0;
    glm::vec3 dir = direction / len;
    float reach = std::min(maxDistance, kLongestRay);
    glm::vec3 to = origin + dir * reach;
    std::vector<RayHits::Hit> hits;
    RayHits cb;
    cb.hitTriggers = hitTriggers;
    cb.mask = mask;
    cb.ignore = ignore;
    cb.hits = &hits;
    cb.childOf = &physics_detail::ColliderOfChild;
    // Triangles facing away from the ray are skipped, so a mesh surface is hit from its front side
    // only.
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                 btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_->rayTest(ToBt(origin), ToBt(to), cb);
    for (auto& h : hits) {
        // Fractions are relative to the clipped ray, not to maxDistance: 0.25 of a reach of 40 is
        // a distance of 10.
        float distance = h.fraction * reach;
        // Bullet reports a convex shape the ray starts in at distance zero; such a shape is
        // not hit.
        if (distance < 1e-4f && Inside(h.collider, origin)) continue;
        RaycastHit hit;
        hit.point = origin + dir * distance;
        hit.normal = h.normal;
        hit.distance = distance;
        hit.collider = h.collider;
        out.push_back(hit);
    }
    // Equal distances fall back to joining order, so the same scene gives the same answer. Real
    // sequence numbers start at 1, so a collider without a record sorts first.
    auto seqOf = [](const Collider* c) { return c->record_ ? c->record_->seq : 0; };
    std::sort(out.begin(), out.end(), [&](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return seqOf(a.collider) < seqOf(b.collider);
    });
    return int(out.size());
}

namespace {

struct SphereContacts final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    bool hitTriggers = true;
    std::vector<std::pair<BodyRecord*, int>>* found = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* b = static_cast<BodyRecord*>(o->getUserPointer());
        if (!b) return false;
        return hitTriggers || !b->isTrigger();
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // Bullet also reports pairs that are merely close; a positive distance means a gap, so
        // those do not count as overlap.
        if (cp.getDistance() > 0) return 0;
        // The probe may come as either side of the pair, so the other object and its child index
        // are picked by comparing with it.
        bool first = w0->getCollisionObject() == probe;
        const btCollisionObject* other =
            first ? w1->getCollisionObject() : w0->getCollisionObject();
        auto* b = static_cast<BodyRecord*>(other->getUserPointer());
        if (b) found->push_back({b, first ? i1 : i0});
        return 0;
    }
};

} // namespace

void PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, uint32_t mask,
                                 bool hitTriggers, std::vector<Collider*>& out) {
    out.clear();
    Sync();
    if (!(radius >= 0)) return;
    // A radius of 0 is allowed and works as a point test with a tiny sphere; negative and NaN
    // radii were turned away above.
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    std::vector<std::pair<BodyRecord*, int>> found;
    SphereContacts cb;
    cb.probe = &probe;
    cb.hitTriggers = hitTriggers;
    cb.found = &found;
    world_->contactTest(&probe, cb);
    for (auto& [b, child] : found) {
        Collider* c = physics_detail::ColliderOfChild(b, child);
        if (!c || !OnMask(c, mask)) continue;
        // One collider can produce several contact points, so it is added only once.
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        return a->record_->seq < b->record_->seq;
    });
}

bool PhysicsWorld::Bounds(const Collider* c, glm::vec3& min, glm::vec3& max) {
    Sync();
    ColliderRecord* r = c->record_;
    // Leaves min and max untouched on failure, for instance for a mesh collider whose mesh had no
    // valid triangles and so has no shape.
    if (!r || !r->body || !r->built.shape || !r->body->inWorld) return false;
    BodyRecord* b = r->body;
    btTransform where = b->object->getWorldTransform();
    if (b->kind == BodyRecord::Kind::Rigid) {
        if (r->child < 0) return false;
        // A child's pose is stored relative to the compound, so the body's world pose must come
        // first in the product.
        if (b->compound) where = where * b->compound->getChildTransform(r->child);
    }
    btVector3 lo, hi;
    r->built.shape->getAabb(where, lo, hi);
    min = ToGlm(lo);
    max = ToGlm(hi);
    return true;
}

} // namespace engine
