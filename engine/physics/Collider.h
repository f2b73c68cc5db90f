#pragma once
// Collider: the shape of an object for contacts and queries. A collider belongs to the nearest
// Rigidbody on its object or above it (all colliders of one rigid body move as one compound);
// without one it is static. A trigger collider reports overlaps instead of colliding.
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

class Mesh;
class Rigidbody;
namespace physics_detail {
struct ColliderRecord;
}

// The geometry a collider describes, in its object's local space (before scale).
struct ColliderShape {
    enum class Type { Sphere, Box, Capsule, Cylinder, Mesh };
    Type type = Type::Sphere;
    glm::vec3 center{0};
    glm::vec3 size{1}; // box
    float radius = 0.5f;
    float height = 1;  // capsule (ends included), cylinder
    int direction = 1; // capsule and cylinder axis: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = 0;
    bool convex = false;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    // Surface response: friction (combined by average) and bounciness (by maximum). A rigid
    // body with several colliders answers with its first collider's values.
    float friction = 0.6f;
    float bounciness = 0;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool IsEnabledSelf() const override { return enabled_; }

    // The rigid body this collider moves with; nullptr when static or inactive.
    Rigidbody* attachedRigidbody() const;
    // Where the collider sits in the world: the smallest axis-aligned box around it.
    // Zero-size at the object's position while the collider is not in the world.
    void GetBounds(glm::vec3& min, glm::vec3& max) const;

    virtual ColliderShape shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

private:
    friend struct physics_detail::ColliderRecord;
    friend class PhysicsWorld;
    bool enabled_ = true;
    physics_detail::ColliderRecord* record_ = nullptr;
};

} // namespace engine
