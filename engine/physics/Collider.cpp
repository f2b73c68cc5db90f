/*
 * Ties colliders to the physics world and describes their shapes by value. Enabling a collider
 * adds it to the world, while disabling or destroying it takes it out; a non-null record_ marks
 * one that is in. Each shape() fills a fresh ColliderShape from the collider's public fields, and
 * members its type has no use for keep their defaults. Each subclass Serialize handles the shared
 * fields first, then its own.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Lifecycle.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

Collider::~Collider() {
    // A record means the collider is still in the world, so it must be removed before its memory
    // goes. Find may give null here, and then there is nothing to leave.
    if (record_)
        if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(this);
}

void Collider::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is stored before this check, so a collider switched while inactive or not yet awake
    // keeps the new value without any callback.
    if (!gameObject() || !gameObject()->activeInHierarchy() || !awakened()) return;
    if (on)
        Lifecycle::EnableComponent(this);
    else
        Lifecycle::DisableComponent(this);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().AddCollider(this);
}

void Collider::OnDisable() {
    if (auto* w = PhysicsWorld::Find()) w->RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!record_) return nullptr;
    auto* w = PhysicsWorld::Find();
    return w ? w->AttachedRigidbody(this) : nullptr;
}

void Collider::GetBounds(glm::vec3& min, glm::vec3& max) const {
    auto* w = PhysicsWorld::Find();
    // Fails over to the zero-size box when there is no record, no world or no bounds to report.
    if (record_ && w && w->Bounds(this, min, max)) return;
    min = max = transform()->position();
}

void Collider::Serialize(PrefabArchive& ar) {
    ar.Field("enabled", enabled_);
    ar.Field("isTrigger", isTrigger);
    ar.Field("friction", friction);
    ar.Field("bounciness", bounciness);
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Sphere;
    s.center = center;
    s.radius = radius;
    return s;
}

void SphereCollider::Serialize(PrefabArchive& ar) {
    Collider::Serialize(ar);
    ar.Field("center", center);
    ar.Field("radius", radius);
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Box;
    s.center = center;
    s.size = size;
    return s;
}

void BoxCollider::Serialize(PrefabArchive& ar) {
    Collider::Serialize(ar);
    ar.Field("center", center);
    ar.Field("size", size);
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Capsule;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

void CapsuleCollider::Serialize(PrefabArchive& ar) {
    Collider::Serialize(ar);
    ar.Field("center", center);
    ar.Field("radius", radius);
    ar.Field("height", height);
    ar.Field("direction", direction);
    // Checked only after reading, so a loaded 3 or -1 fails, while writing passes the value
    // through.
    if (ar.reading() && (direction < 0 || direction > 2))
        ar.Fail("direction", "expected 0 (x), 1 (y) or 2 (z)");
}

ColliderShape CylinderCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Cylinder;
    s.center = center;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

void CylinderCollider::Serialize(PrefabArchive& ar) {
    Collider::Serialize(ar);
    ar.Field("center", center);
    ar.Field("radius", radius);
    ar.Field("height", height);
    ar.Field("direction", direction);
    if (ar.reading() && (direction < 0 || direction > 2))
        ar.Fail("direction", "expected 0 (x), 1 (y) or 2 (z)");
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.type = ColliderShape::Type::Mesh;
    s.mesh = sharedMesh.get();
    // The version takes part in ColliderShape's equality, so a mesh whose version changed compares
    // unequal even though its pointer is the same. No mesh counts as version 0.
    s.meshVersion = sharedMesh ? sharedMesh->version : 0;
    s.convex = convex;
    return s;
}

void MeshCollider::Serialize(PrefabArchive& ar) {
    Collider::Serialize(ar);
    ar.Field("sharedMesh", sharedMesh);
    ar.Field("convex", convex);
}

} // namespace engine
