/*
 * Passes the component's calls on to the Bullet body in its record, which exists while the
 * component is in a world. Without a record, velocities go to the pending fields, poses are read
 * from the transform, and forces and moves are dropped. The force methods get their body through
 * Prepared, so property changes count at once, and wake it afterwards. MovePosition and
 * MoveRotation only store a target in the record.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::Pose;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace {

// The body of RB with its settings current, or nullptr while RB is not in a world.
btRigidBody* Prepared(const Rigidbody* rb, BodyRecord* record) {
    if (!record) return nullptr;
    // Mass, drag and the rest are plain fields that can change without notice, so they are brought
    // up to date before a force is applied; otherwise an impulse could be divided by an old mass.
    if (auto* w = PhysicsWorld::Find()) w->RefreshSettings(record);
    return record->rigid();
}

// Bullet places a body's origin at its centre of mass, so stepping back by com in the body's own
// axes gives the object's origin. With com (0, 1, 0) and an unrotated body at (0, 5, 0), the owner
// is at (0, 4, 0).
Pose OwnerPose(const BodyRecord* b) {
    return Pose::FromBt(b->rigid()->getWorldTransform()) * Pose{-b->com, glm::quat(1, 0, 0, 0)};
}

} // namespace

Rigidbody::~Rigidbody() {
    if (record_)
        if (auto* w = PhysicsWorld::Find()) w->RemoveRigidbody(this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().AddRigidbody(this);
}

void Rigidbody::OnDisable() {
    if (auto* w = PhysicsWorld::Find()) w->RemoveRigidbody(this);
}

// Works on all three axes together: turning it off also clears axes frozen one by one, while the
// position bits stay.
void Rigidbody::SetFreezeRotation(bool on) {
    if (on)
        constraints |= kFreezeRotation;
    else
        constraints &= ~uint32_t(kFreezeRotation);
}

glm::vec3 Rigidbody::velocity() const {
    return record_ ? ToGlm(record_->rigid()->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!record_) {
        pendingVelocity_ = v;
        return;
    }
    record_->rigid()->setLinearVelocity(ToBt(v));
    // A zero velocity doesn't wake a sleeping body, since it is already at rest.
    if (v != glm::vec3(0)) record_->rigid()->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return record_ ? ToGlm(record_->rigid()->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!record_) {
        pendingAngularVelocity_ = w;
        return;
    }
    // The factor scales each world axis, so an axis whose factor is 0 gets no spin even from a
    // direct set.
    record_->rigid()->setAngularVelocity(ToBt(w) * record_->rigid()->getAngularFactor());
    if (w != glm::vec3(0)) record_->rigid()->activate(true);
}

glm::vec3 Rigidbody::position() const {
    // A move that is still waiting is reported as the position already, so reading back after
    // MovePosition gives the target.
    if (record_ && record_->hasMovePosition) return record_->movePosition;
    // Until the body is placed, its Bullet transform is not used and the object's transform
    // answers instead.
    if (!record_ || !record_->placed) return transform()->position();
    return OwnerPose(record_).position;
}

glm::quat Rigidbody::rotation() const {
    if (record_ && record_->hasMoveRotation) return record_->moveRotation;
    if (!record_ || !record_->placed) return transform()->rotation();
    return OwnerPose(record_).rotation;
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (!record_ || !record_->placed) return transform()->position();
    // No com offset here: the body's origin is the centre of mass itself.
    return ToGlm(record_->rigid()->getWorldTransform().getOrigin());
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    btRigidBody* body = Prepared(this, record_);
    if (!body || isKinematic) return;
    btVector3 f = ToBt(force);
    // Bullet divides by mass, so the modes that ignore mass multiply by it first. At mass 2, a
    // VelocityChange of 3 becomes an impulse of 6 and adds 3. The floor keeps the factor positive
    // for a zero or negative mass.
    float m = std::max(mass, 1e-7f);
    switch (mode) {
    case ForceMode::Force:
        body->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        body->applyCentralForce(f * m);
        break;
    case ForceMode::Impulse:
        body->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        body->applyCentralImpulse(f * m);
        break;
    }
    body->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    btRigidBody* body = Prepared(this, record_);
    if (!body || isKinematic) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
    case ForceMode::Force:
        body->applyTorque(t);
        break;
    case ForceMode::Impulse:
        body->applyTorqueImpulse(t);
        break;
    case ForceMode::Acceleration: {
        // Turning speed gained over one step, whatever the body's inertia.
        float dt = 0.02f;
        // The engine's step length replaces the fallback when one runs. At 0.02 s, an acceleration
        // of 10 adds 0.2 radians per second on an axis with factor 1.
        if (auto* e = Engine::CurrentOrNull()) dt = e->time().fixedDeltaTime;
        body->setAngularVelocity(body->getAngularVelocity() + t * dt * body->getAngularFactor());
        break;
    }
    case ForceMode::VelocityChange:
        // Adds to the spin directly, bypassing the inertia that applyTorqueImpulse would take into
        // account.
        body->setAngularVelocity(body->getAngularVelocity() + t * body->getAngularFactor());
        break;
    }
    body->activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
    btRigidBody* body = Prepared(this, record_);
    if (!body || isKinematic) return;
    // Bullet expects the lever arm from the centre of mass in world axes, not a world point. A
    // zero arm causes no turning.
    btVector3 rel = ToBt(point) - body->getWorldTransform().getOrigin();
    float m = std::max(mass, 1e-7f);
    btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force:
        body->applyForce(f, rel);
        break;
    // Scaling by mass cancels it for the straight motion; the turning still depends on how the
    // mass is spread.
    case ForceMode::Acceleration:
        body->applyForce(f * m, rel);
        break;
    case ForceMode::Impulse:
        body->applyImpulse(f, rel);
        break;
    case ForceMode::VelocityChange:
        body->applyImpulse(f * m, rel);
        break;
    }
    body->activate(true);
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    // Unlike a velocity, a target set without a record is not kept for later.
    if (!record_) return;
    record_->hasMovePosition = true;
    // One target is held, so a second call before it is used replaces the first.
    record_->movePosition = p;
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    if (!record_) return;
    record_->hasMoveRotation = true;
    // Normalized because only a unit quaternion is a pure rotation.
    record_->moveRotation = glm::normalize(q);
}

bool Rigidbody::IsSleeping() const {
    // A kinematic body is never reported as asleep, whatever Bullet's activation state says.
    if (!record_ || isKinematic) return false;
    return record_->rigid()->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (!record_ || isKinematic) return;
    btRigidBody* body = record_->rigid();
    // Both velocities are cleared first, so the body doesn't resume its old motion when it wakes.
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (record_) record_->rigid()->activate(true);
}

void Rigidbody::Serialize(PrefabArchive& ar) {
    ar.Field("mass", mass);
    ar.Field("drag", drag);
    ar.Field("angularDrag", angularDrag);
    ar.Field("useGravity", useGravity);
    ar.Field("isKinematic", isKinematic);
    ar.Field("constraints", constraints);
    ar.Field("sleepThreshold", sleepThreshold);
    if (ar.reading()) {
        // Accepted on reading only, as a short form for the three rotation bits. It adds to the
        // constraints read above; false leaves them as they are, and writing stores just the bits.
        bool freeze = false;
        ar.Field("freezeRotation", freeze);
        if (freeze) SetFreezeRotation(true);
        // Written as a negation so that NaN fails too, along with zero and negative values.
        if (!(mass > 0)) ar.Fail("mass", "expected a positive mass");
        // The known flags are bits 1 to 6, together 126, so a value such as 1 or 128 is rejected.
        if (constraints & ~uint32_t(kFreezeAll)) ar.Fail("constraints", "unknown constraint bits");
    }
}

} // namespace engine
