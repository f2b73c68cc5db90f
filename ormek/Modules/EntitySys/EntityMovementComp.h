#pragma once
// The car's movement: every physics step it checks for ground under the car with four downward
// rays (front, right, left, rear), lets the car hop when it is grounded and hop is asked for,
// and tells when the car leaves or reaches the ground. It also drives the car: on the ground,
// the input's acceleration pushes the car along its forward axis up to maxSpeed and the
// steering turns it; gravity is the rigid body's.
//
// The scene object carries the rigid body (rotation frozen about x and z keeps it upright) and
// the capsule collider the rays start beside; the four ray transforms are children placed at
// the car's corners.
#include <array>
#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Layers.h"
#include "engine/physics/Physics.h"
#include "ormek/Event.h"
#include "ormek/Modules/EntitySys/EntityCompBase.h"

namespace engine {
class CapsuleCollider;
class Rigidbody;
class Transform;
} // namespace engine

namespace ormek {

class EntityCar;

struct GroundInfo {
    bool isCapsuleTouching = false;
    bool isGrounded = false;
    bool isCloseToGround = false;
    glm::vec3 normal{0, 1, 0};
};

class EntityMovementComp : public MonoEntityCompBase<EntityCar> {
public:
    static constexpr float k_VelocityNormalAirborneDot = 0.5f;
    static constexpr float k_GroundToCapsuleOffsetDistance = 0.025f;

    engine::Ref<engine::Transform> frontGroundRaycast;
    engine::Ref<engine::Transform> rightGroundRaycast;
    engine::Ref<engine::Transform> leftGroundRaycast;
    engine::Ref<engine::Transform> rearGroundRaycast;
    uint32_t groundLayers = engine::LayerMask::kDefaultRaycastLayers;
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    GroundInfo m_CurrentGroundInfo;
    std::array<engine::RaycastHit, 8> m_RaycastHitBuffer{};
    Event<> OnBecomeAirborne;
    Event<> OnBecomeGrounded;
    Event<> OnHop;
    glm::vec3 m_Velocity{0};
    glm::vec3 m_RigidbodyPosition{0};
    glm::vec3 m_RepositionPositionDelta{0};
    glm::quat m_RepositionRotationDelta{1, 0, 0, 0};
    bool m_HasControl = true;
    bool m_IsGrounded = false;

    // Driving.
    float maxSpeed = 6;      // units per second along the car's forward axis (+z)
    float acceleration = 10; // units per second squared towards the asked speed
    float turnSpeed = 120;   // degrees per second at full steering

    // Moves the car by DELTA and turns it by ROTATION at the next physics step, which then does
    // nothing else (a teleport, e.g. back onto the road).
    void Reposition(const glm::vec3& delta, const glm::quat& rotation = glm::quat(1, 0, 0, 0));

    // The ground under the car when its body is turned by ROTATIONSTREAM and moved by OFFSET.
    GroundInfo CheckForGround(float deltaTime, const glm::quat& rotationStream,
                              const glm::vec3& offset);
    // The nearest hit of one ray that is not the car's own capsule; false when it hits nothing
    // else.
    bool GetNearestFromRaycast(const glm::vec3& origin, const glm::vec3& direction,
                               float rayDistance, engine::RaycastHit& hit);

    void Awake() override;
    void FixedUpdate() override;
    void Serialize(engine::PrefabArchive& archive) override;

private:
    void Drive(float deltaTime, const glm::quat& rotation);
};

} // namespace ormek
