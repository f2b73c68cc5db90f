/*
 * Runs the car's physics step as read, adjust, write back: FixedUpdate copies the body's velocity
 * into m_Velocity, hop and driving change that copy, and Drive hands it to the body at the end.
 * The ground check comes first because hop, the ground events and driving depend on its result.
 * m_IsGrounded keeps the previous step's answer until the events have been raised, which is how a
 * change is noticed. A pending Reposition takes a whole step for itself. Awake must have found
 * both the rigid body and the capsule, or FixedUpdate does nothing.
 */
#include "ormek/Modules/EntitySys/EntityMovementComp.h"

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "ormek/Modules/EntitySys/EntityCar.h"
#include "ormek/Modules/EntitySys/EntityCarParts.h"

namespace ormek {

namespace {

constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::vec3 kDown{0, -1, 0};
constexpr glm::vec3 kForward{0, 0, 1};

// Gives zero for a length up to 1e-6 instead of dividing by it. Callers build on that zero: it
// makes the wanted speed or the dot product come out as 0.
glm::vec3 Direction(const glm::vec3& v) {
    float length = glm::length(v);
    return length > 1e-6f ? v / length : glm::vec3(0);
}

// The body's velocity comes from the simulation, where a resting or just-landed car carries a
// little contact jitter; slower than this it has no direction worth testing against the ground.
constexpr float kMinAwaySpeed = 0.25f;

} // namespace

void EntityMovementComp::Awake() {
    m_Rigidbody = gameObject()->GetComponent<engine::Rigidbody>();
    m_Capsule = gameObject()->GetComponent<engine::CapsuleCollider>();
}

// Only stores the request; a second call before the next physics step replaces the first instead
// of adding to it.
void EntityMovementComp::Reposition(const glm::vec3& delta, const glm::quat& rotation) {
    m_RepositionPositionDelta = delta;
    m_RepositionRotationDelta = rotation;
}

void EntityMovementComp::FixedUpdate() {
    engine::Rigidbody* body = m_Rigidbody.get();
    if (!body || !m_Capsule) return;
    // While time stands still a stored reposition stays pending and is carried out once time runs
    // again.
    if (std::abs(engine::Time::timeScale()) < 1e-6f) return;
    float dt = engine::Time::deltaTime();

    bool rotates = m_RepositionRotationDelta != glm::quat(1, 0, 0, 0);
    if (glm::dot(m_RepositionPositionDelta, m_RepositionPositionDelta) >
            std::numeric_limits<float>::min() ||
        rotates) {
        body->MovePosition(body->position() + m_RepositionPositionDelta);
        // Multiplying on the left turns the car about the world axes, not its own. Both requests
        // are then reset, or the car would jump again at the next step.
        body->MoveRotation(m_RepositionRotationDelta * body->rotation());
        m_RepositionPositionDelta = glm::vec3(0);
        m_RepositionRotationDelta = glm::quat(1, 0, 0, 0);
        return;
    }

    m_Velocity = body->velocity();
    m_RigidbodyPosition = body->position();
    glm::quat rotation = body->rotation();
    m_CurrentGroundInfo = CheckForGround(dt, rotation, m_Velocity * dt);

    EntityCar* car = Entity.get();
    auto* input = car ? car->InputComp : nullptr;
    auto* attributes = car ? car->AttributeComp : nullptr;
    // The hop goes along the car's own up axis and is added to the current velocity. Without an
    // attribute part it adds 0, yet OnHop is still raised.
    if (m_CurrentGroundInfo.isGrounded && input && input->HopPressed() && m_HasControl) {
        m_Velocity += (rotation * kUp) * (attributes ? attributes->hopHeight() : 0.0f);
        OnHop.Invoke();
    }
    // A press that came while the car was in the air is not kept for the landing.
    if (auto* keys = dynamic_cast<EntityInputComp*>(input)) keys->ConsumeHop();

    // Listeners run before m_IsGrounded is updated: they still read the old state there and find
    // the new one in m_CurrentGroundInfo.
    if (m_CurrentGroundInfo.isGrounded && !m_IsGrounded)
        OnBecomeGrounded.Invoke();
    else if (!m_CurrentGroundInfo.isGrounded && m_IsGrounded)
        OnBecomeAirborne.Invoke();
    m_IsGrounded = m_CurrentGroundInfo.isGrounded;

    // Has to follow the update of m_IsGrounded, which Drive tests, and the hop, whose speed Drive
    // passes on to the body.
    Drive(dt, rotation);
}

void EntityMovementComp::Drive(float dt, const glm::quat& rotation) {
    engine::Rigidbody* body = m_Rigidbody.get();
    EntityCar* car = Entity.get();
    auto* keys = car ? dynamic_cast<EntityInputComp*>(car->InputComp) : nullptr;
    if (m_HasControl && m_IsGrounded && car && car->InputComp) {
        glm::vec3 forward = rotation * kForward;
        forward.y = 0;
        forward = Direction(forward);
        glm::vec3 planar(m_Velocity.x, 0, m_Velocity.z);
        // No input asks for speed 0, so the car brakes at the same rate as it speeds up. The y
        // parts of both vectors are 0, which leaves falling and hopping speed alone.
        glm::vec3 wanted = forward * (car->InputComp->Acceleration() * maxSpeed);
        glm::vec3 change = wanted - planar;
        // With acceleration 10 and dt 0.02 one step changes the velocity by at most 0.2, so
        // reaching 6 from rest takes 30 steps.
        float step = acceleration * dt;
        if (glm::length(change) > step) change = Direction(change) * step;
        m_Velocity += change;
        if (keys && keys->m_Steering != 0) {
            // Steering 1 at 120 degrees per second and dt 0.02 turns the car 2.4 degrees in a
            // step. The minus makes positive steering swing the +z axis of an unturned car towards
            // -x.
            float angle = glm::radians(turnSpeed) * keys->m_Steering * dt;
            body->MoveRotation(glm::angleAxis(-angle, kUp) * rotation);
        }
    }
    body->SetVelocity(m_Velocity);
}

GroundInfo EntityMovementComp::CheckForGround(float deltaTime, const glm::quat& rotationStream,
                                              const glm::vec3& offset) {
    GroundInfo info;
    glm::vec3 down = rotationStream * kDown;
    float radius = m_Capsule ? m_Capsule->radius : 0.0f;
    // The thresholds rise in order: with radius 0.5 and a contact offset of 0.01, touching is
    // 0.51, grounded is 0.535 and the ray reaches at least 1.035. A hit beyond grounded only makes
    // the car close to the ground.
    float touching = radius + engine::Physics::defaultContactOffset;
    float grounded = touching + k_GroundToCapsuleOffsetDistance;
    float rayDistance = std::max(grounded + radius, m_Velocity.y);

    engine::Transform* rays[4] = {frontGroundRaycast.get(), rightGroundRaycast.get(),
                                  leftGroundRaycast.get(), rearGroundRaycast.get()};
    engine::RaycastHit hits[4];
    bool hit[4] = {false, false, false, false};
    int count = 0;
    glm::vec3 moved = offset + m_Velocity * deltaTime;
    for (int i = 0; i < 4; ++i) {
        if (!rays[i]) continue;
        hit[i] = GetNearestFromRaycast(rays[i]->position() + moved, down, rayDistance, hits[i]);
        if (!hit[i]) continue;
        ++count;
        if (hits[i].distance <= touching) info.isCapsuleTouching = true;
        if (hits[i].distance <= grounded) info.isGrounded = true;
    }
    info.isCloseToGround = count > 0;

    const glm::vec3 &front = hits[0].point, &right = hits[1].point, &left = hits[2].point,
                    &rear = hits[3].point;
    // One or two hits use the surface normals; three or four use the plane through the hit points.
    // The operand order keeps that normal upward: with front (0,0,1), right (1,0,0), left (-1,0,0)
    // and rear (0,0,-1) each product is (0,2,0), and swapping operands would flip it.
    switch (count) {
    case 0:
        info.normal = kUp;
        break;
    case 1:
        for (int i = 0; i < 4; ++i)
            if (hit[i]) {
                info.normal = hits[i].normal;
                break;
            }
        break;
    case 2: {
        glm::vec3 sum(0);
        for (int i = 0; i < 4; ++i)
            if (hit[i]) sum += hits[i].normal;
        info.normal = sum * 0.5f;
        break;
    }
    case 3:
        if (!hit[0])
            info.normal = glm::cross(rear - right, left - right);
        else if (!hit[1])
            info.normal = glm::cross(rear - front, left - front);
        else if (!hit[2])
            info.normal = glm::cross(right - front, rear - front);
        else
            info.normal = glm::cross(left - right, front - right);
        break;
    default:
        info.normal =
            (glm::cross(rear - right, left - right) + glm::cross(rear - front, left - front) +
             glm::cross(right - front, rear - front) + glm::cross(left - right, front - right)) *
            0.25f;
        break;
    }

    // The cross products are as long as the car is wide: the normal is kept as a direction, so
    // the airborne test below means the same for every car size.
    if (glm::length(info.normal) > 1e-6f)
        info.normal = glm::normalize(info.normal);
    else
        info.normal = kUp;

    // A car moving away within 60 degrees of the normal counts as airborne although the ground is
    // still near. On flat ground, 6 forward and 4 up gives 4 / 7.2 = 0.55, airborne; 6 and 3 gives
    // 0.45, still grounded.
    if (info.isGrounded && glm::length(m_Velocity) > kMinAwaySpeed &&
        glm::dot(info.normal, Direction(m_Velocity)) > k_VelocityNormalAirborneDot)
        info.isGrounded = false;
    return info;
}

bool EntityMovementComp::GetNearestFromRaycast(const glm::vec3& origin, const glm::vec3& direction,
                                               float rayDistance, engine::RaycastHit& hit) {
    int n = engine::Physics::RaycastAll(origin, direction, m_RaycastHitBuffer, rayDistance,
                                        groundLayers, engine::QueryTriggerInteraction::Ignore);
    hit = engine::RaycastHit{};
    bool ownCapsule = false;
    for (int i = 0; i < n; ++i) {
        const engine::RaycastHit& h = m_RaycastHitBuffer[i];
        if (h.collider && h.collider == static_cast<engine::Collider*>(m_Capsule.get())) {
            ownCapsule = true;
            continue;
        }
        if (h.distance < hit.distance) hit = h;
    }
    // The own capsule is part of n, so a ray that meets nothing else gives 1 - 1 = 0 and false.
    return n - (ownCapsule ? 1 : 0) > 0;
}

// The rigid body and the capsule are not listed, since Awake looks them up on the same object.
void EntityMovementComp::Serialize(engine::PrefabArchive& ar) {
    MonoEntityCompBase<EntityCar>::Serialize(ar);
    ar.Field("frontGroundRaycast", frontGroundRaycast);
    ar.Field("rightGroundRaycast", rightGroundRaycast);
    ar.Field("leftGroundRaycast", leftGroundRaycast);
    ar.Field("rearGroundRaycast", rearGroundRaycast);
    ar.Field("groundLayers", groundLayers);
    ar.Field("maxSpeed", maxSpeed);
    ar.Field("acceleration", acceleration);
    ar.Field("turnSpeed", turnSpeed);
}

} // namespace ormek
