#pragma once
// What a contact callback receives: the other side of a touching pair and the points where
// the two touch.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    glm::vec3 point{0};
    // Points out of the other collider towards this one.
    glm::vec3 normal{0};
    // Distance between the surfaces along the normal; negative while they overlap.
    float separation = 0;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// One side's view of a collision. Exit calls carry no contact points.
class Collision {
public:
    Ref<Collider> collider;     // the other collider (of the first contact)
    Ref<Rigidbody> rigidbody;   // the other collider's rigid body; null for a static collider
    Ref<GameObject> gameObject; // the other rigid body's object, or the collider's
    // Velocity of the other side relative to this one, as it was before the step.
    glm::vec3 relativeVelocity{0};
    // Total impulse the solver applied to resolve the contact, pushing this side.
    glm::vec3 impulse{0};
    std::vector<ContactPoint> contacts;

    Transform* transform() const;
    int contactCount() const { return int(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(size_t(index)); }
};

} // namespace engine
