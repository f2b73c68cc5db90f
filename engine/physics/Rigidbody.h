#pragma once
// Rigidbody: puts its object under the physics simulation. The colliders on the object and
// below it (up to another Rigidbody) form its shape; its mass spreads over them by volume.
// After each physics step the body writes its pose to the transform; a transform moved or
// scaled by hand moves and resizes the body before the next step.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

namespace physics_detail {
struct BodyRecord;
}

enum class ForceMode {
    Force,          // newtons, spread over one physics step
    Acceleration,   // like Force, ignoring mass
    Impulse,        // changes the velocity at once by impulse / mass
    VelocityChange, // changes the velocity at once, ignoring mass
};

// Bit flags; world axes.
enum RigidbodyConstraints : uint32_t {
    kFreezeNone = 0,
    kFreezePositionX = 1u << 1,
    kFreezePositionY = 1u << 2,
    kFreezePositionZ = 1u << 3,
    kFreezeRotationX = 1u << 4,
    kFreezeRotationY = 1u << 5,
    kFreezeRotationZ = 1u << 6,
    kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
    kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    // Properties; the world picks up changes before the next step.
    float mass = 1;
    float drag = 0;            // velocity lost per second, as a fraction per unit of drag
    float angularDrag = 0.05f; // the same for turning
    bool useGravity = true;
    // Moved only by its transform and MovePosition / MoveRotation; pushes others, is not pushed.
    bool isKinematic = false;
    uint32_t constraints = kFreezeNone; // RigidbodyConstraints bits
    // Kinetic energy per unit of mass below which the body may fall asleep.
    float sleepThreshold = 0.005f;

    bool freezeRotation() const { return (constraints & kFreezeRotation) == kFreezeRotation; }
    void SetFreezeRotation(bool on);

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const; // radians per second, world axes
    void SetAngularVelocity(const glm::vec3& w);

    // Pose of the body (the transform's origin and rotation as the simulation sees them).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // The centre of mass in world space.
    glm::vec3 worldCenterOfMass() const;

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    // A force at a world point: adds the turning it causes about the centre of mass.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& point,
                            ForceMode mode = ForceMode::Force);
    // Moves the body to POSITION in the next step. A kinematic body travels there, pushing
    // what is in the way; a dynamic one is placed there keeping its velocity.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    // A sleeping body rests until something touches, pushes or moves it.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::BodyRecord;
    physics_detail::BodyRecord* record_ = nullptr;
    // Kept while the body is not in a world, handed over when it joins.
    glm::vec3 pendingVelocity_{0};
    glm::vec3 pendingAngularVelocity_{0};
};

} // namespace engine
