/*
 * Mirrors colliders and rigid bodies into a Bullet world, steps it and copies the resulting poses
 * back to the transforms. Registration makes records and marks the structure dirty; Sync then
 * groups colliders into bodies, rebuilds shapes and places objects, using stored transform
 * versions to find what moved. Solid colliders under a rigid body become parts of its shape, while
 * triggers and colliders without a body get a Bullet object of their own. A fixed step runs Sync,
 * the simulation, WriteBack and CollectContacts in that order, and OnAfterFixedStep delivers the
 * gathered events once stepping is over.
 */
#include "engine/physics/detail/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::Pose;
using physics_detail::ToBt;
using physics_detail::ToGlm;

namespace physics_detail {

// Records the versions from one transform up to, but not including, stop; with a null stop the
// path runs to the root. ChainChanged must later be asked with the same two ends.
void ReadChain(const Transform* from, const Transform* stop, std::vector<uint64_t>& out) {
    out.clear();
    for (const Transform* t = from; t && t != stop; t = t->parent())
        out.push_back(t->version());
}

// Compares position by position, so a changed version and a path that grew or shrank both count.
// Versions 4, 7 seen and 4, 8 now is a change. An empty record also differs from a path with at
// least one transform, which is why clearing a chain forces a new placement.
bool ChainChanged(const Transform* from, const Transform* stop, const std::vector<uint64_t>& seen) {
    size_t i = 0;
    for (const Transform* t = from; t && t != stop; t = t->parent(), ++i)
        if (i >= seen.size() || seen[i] != t->version()) return true;
    return i != seen.size();
}

Transform* BodyRecord::owner() const {
    if (kind == Kind::Rigid) return rigidbody->transform();
    return single->collider->transform();
}

// The object whose behaviours hear about contacts. A trigger that follows a rigid body speaks for
// the body's object, not for the one it sits on.
GameObject* BodyRecord::target() const {
    if (kind == Kind::Rigid) return rigidbody->gameObject();
    if (follows) return follows->rigidbody->gameObject();
    return single->collider->gameObject();
}

// Maps Bullet's child index to the collider it came from. When no part matches, as with triangle
// numbers or a part used without a compound, the first part in the shape stands for the body; the
// result is null if the shape has no parts.
Collider* ColliderOfChild(BodyRecord* b, int child) {
    if (b->kind != BodyRecord::Kind::Rigid) return b->single->collider;
    ColliderRecord* first = nullptr;
    for (ColliderRecord* r : b->solids) {
        if (r->child < 0) continue;
        if (!first) first = r;
        // A mesh part reports triangle numbers, not its place in the compound.
        if (r->child == child && !r->built.concave) return r->collider;
    }
    return first ? first->collider : nullptr;
}

} // namespace physics_detail

namespace {

// Whether OBJECT or one of its parents waits to be destroyed: such objects take no part.
bool Doomed(const GameObject* object) {
    for (const GameObject* g = object; g; g = g->parent())
        if (g->IsDestroyPending()) return true;
    return false;
}

bool Doomed(const Component* c) {
    return c->IsDestroyPending() || Doomed(c->gameObject());
}

// Which pairs of Bullet objects are worth testing: never two parts of one rigid body; two
// solids only when one is dynamic (kinematic and static ones do not collide); a trigger with
// anything that moves with a rigid body; and the layer matrix.
class PairFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* b0 = static_cast<BodyRecord*>(o0->getUserPointer());
        auto* b1 = static_cast<BodyRecord*>(o1->getUserPointer());
        if (!b0 || !b1) return true;
        if (b0->rigidbody && b0->rigidbody == b1->rigidbody) return false;
        if (b0->isTrigger() || b1->isTrigger()) {
            if (!b0->hasBody() && !b1->hasBody()) return false;
        } else {
            bool d0 = b0->kind == BodyRecord::Kind::Rigid && !b0->kinematic;
            bool d1 = b1->kind == BodyRecord::Kind::Rigid && !b1->kinematic;
            if (!d0 && !d1) return false;
        }
        // Bullet asks when a pair is about to form, so a later change of layer has no effect on
        // existing pairs until the object leaves the world and enters again; the readd flag
        // arranges that.
        return !Physics::GetIgnoreLayerCollision(b0->layer, b1->layer);
    }
};

// Friction combines by average and bounciness by maximum, so a default surface against a
// default surface keeps its friction.
btScalar CombinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Surfaces of 0.6 and 0.6 give 0.6, and 0 against 0.6 gives 0.3. For bounciness, 0 against 0.8
    // gives 0.8.
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar CombinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}

// Smooths contacts on the shared edges of a triangle mesh, so a ball rolling across a floor
// made of many triangles does not bump at their seams. The mesh is always the second object.
bool AdjustMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0,
                     int index0, const btCollisionObjectWrapper* w1, int partId1, int index1) {
    // The helper expects the mesh as its first object, hence the swapped arguments. Bullet calls
    // this for objects with CF_CUSTOM_MATERIAL_CALLBACK, a flag SyncLone sets when the shape
    // carries edge information.
    btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
    return true;
}

} // namespace

PhysicsWorld::PhysicsWorld() {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static objects only change their bounds when moved by hand, which Sync handles.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, 0, 0)); // each body carries its own gravity
    gravity_ = Physics::gravity;
    // These three callbacks are globals of Bullet, so they apply to every Bullet world in the
    // process and not just to this one.
    gCalculateCombinedFrictionCallback = &CombinedFriction;
    gCalculateCombinedRestitutionCallback = &CombinedRestitution;
    gContactAddedCallback = &AdjustMeshEdges;
}

// Components may outlive the world, so their back pointers are cleared first. All objects leave
// while the records are still alive, because LeaveWorld follows pointers in touching_ to other
// bodies. The Bullet world goes before the dispatcher, broadphase and solver it points to.
PhysicsWorld::~PhysicsWorld() {
    for (auto& r : colliders_)
        r->collider->record_ = nullptr;
    for (auto& b : bodies_) {
        if (b->kind == BodyRecord::Kind::Rigid) b->rigidbody->record_ = nullptr;
        LeaveWorld(b.get());
    }
    bodies_.clear();
    colliders_.clear();
    world_.reset();
}

PhysicsWorld& PhysicsWorld::Get() {
    return Engine::Current().EnsureSystem<PhysicsWorld>();
}

// Gives null when there is no current engine or it has no physics system, so callers must check.
PhysicsWorld* PhysicsWorld::Find() {
    auto* e = Engine::CurrentOrNull();
    return e ? e->GetSystem<PhysicsWorld>() : nullptr;
}

// --- membership ------------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->record_) return;
    auto r = std::make_unique<ColliderRecord>();
    r->collider = c;
    // The number taken here is later handed to the collider's own body if it gets one, so the
    // order of its events follows registration and not the moment of grouping.
    r->seq = nextSeq_++;
    c->record_ = r.get();
    colliders_.push_back(std::move(r));
    structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    ColliderRecord* r = c->record_;
    if (!r) return;
    // The body holds a plain pointer to this record, so it has to let go before the record is
    // erased.
    Unplace(r);
    c->record_ = nullptr;
    auto it = std::find_if(colliders_.begin(), colliders_.end(),
                           [&](const auto& p) { return p.get() == r; });
    if (it != colliders_.end()) colliders_.erase(it);
}

void PhysicsWorld::AddRigidbody(Rigidbody* rb) {
    if (rb->record_) return;
    BodyRecord* b = NewBody(BodyRecord::Kind::Rigid);
    b->rigidbody = rb;
    // Bullet needs some shape from the start; this one serves until RebuildRigid finds parts, and
    // again whenever none are left.
    b->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b->empty.get(), btVector3(1, 1, 1));
    info.m_friction = 0.6f;
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(b);
    // Without this flag Bullet would overwrite the body's gravity with the world's, which is zero,
    // when the body is added.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b->object = std::move(body);
    b->rigid()->setLinearVelocity(ToBt(rb->pendingVelocity_));
    b->rigid()->setAngularVelocity(ToBt(rb->pendingAngularVelocity_));
    rb->record_ = b;
    rigidOf_[rb] = b;
    ApplyRigidSettings(b, true);
    // Colliders registered earlier may now belong to this body.
    structureDirty_ = true;
}

void PhysicsWorld::RemoveRigidbody(Rigidbody* rb) {
    BodyRecord* b = rb->record_;
    if (!b) return;
    rb->pendingVelocity_ = glm::vec3(0);
    rb->pendingAngularVelocity_ = glm::vec3(0);
    // The lists are copied because Unplace erases from the originals. Once record_ is null,
    // AttachedRigidbody passes over this component, so at the next Sync its colliders join a
    // registered body higher up or stand alone.
    for (ColliderRecord* r : std::vector<ColliderRecord*>(b->solids))
        Unplace(r);
    for (BodyRecord* f : std::vector<BodyRecord*>(b->followers))
        Unplace(f->single);
    rb->record_ = nullptr;
    rigidOf_.erase(rb);
    DestroyBody(b);
    structureDirty_ = true;
}

// A seq of 0 asks for a fresh number; any other value is used as given and must not belong to
// another live body, as pair keys are made from it.
BodyRecord* PhysicsWorld::NewBody(BodyRecord::Kind kind, uint64_t seq) {
    auto b = std::make_unique<BodyRecord>();
    b->kind = kind;
    b->seq = seq ? seq : nextSeq_++;
    BodyRecord* raw = b.get();
    bodyBySeq_[raw->seq] = raw;
    bodies_.push_back(std::move(b));
    return raw;
}

// The order matters: leaving the world wakes neighbours through touching_, then those pairs are
// dropped, and the record is freed last. The pointer is invalid afterwards.
void PhysicsWorld::DestroyBody(BodyRecord* b) {
    LeaveWorld(b);
    ForgetPairsOf(b->seq);
    bodyBySeq_.erase(b->seq);
    auto it =
        std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& p) { return p.get() == b; });
    if (it != bodies_.end()) bodies_.erase(it);
}

void PhysicsWorld::LeaveWorld(BodyRecord* b) {
    if (!b->inWorld) return;
    WakeTouching(b);
    if (b->kind == BodyRecord::Kind::Rigid)
        world_->removeRigidBody(b->rigid());
    else
        world_->removeCollisionObject(b->object.get());
    b->inWorld = false;
}

void PhysicsWorld::EnterWorld(BodyRecord* b) {
    if (b->inWorld || !b->object) return;
    // Group 1 with mask -1 excludes nothing, which leaves the choice of pairs to PairFilter.
    if (b->kind == BodyRecord::Kind::Rigid)
        world_->addRigidBody(b->rigid(), 1, -1);
    else
        world_->addCollisionObject(b->object.get(), 1, -1);
    b->inWorld = true;
    b->readd = false;
}

// Takes a collider out of whatever it was part of; it is placed again when the structure is
// next resolved (unless it is being removed).
void PhysicsWorld::Unplace(ColliderRecord* r) {
    BodyRecord* b = r->body;
    if (!b) return;
    r->body = nullptr;
    r->child = -1;
    r->chain.clear();
    // A rigid body survives the loss of a part and rebuilds its shape at the next sync, whereas a
    // lone collider's body exists for that collider and is destroyed with its placement.
    if (b->kind == BodyRecord::Kind::Rigid) {
        std::erase(b->solids, r);
        b->shapeDirty = true;
        return;
    }
    if (b->follows) std::erase(b->follows->followers, b);
    DestroyBody(b);
}

// Searches the collider's own object first and then its parents, so the nearest registered rigid
// body wins.
Rigidbody* PhysicsWorld::AttachedRigidbody(const Collider* c) {
    for (GameObject* g = c->gameObject(); g; g = g->parent())
        for (auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->record_) return rb;
    return nullptr;
}

void PhysicsWorld::ResolveStructure() {
    structureDirty_ = false;
    for (auto& owned : colliders_) {
        ColliderRecord* r = owned.get();
        Collider* c = r->collider;
        Rigidbody* want = AttachedRigidbody(c);
        bool trigger = c->isTrigger;
        if (r->body) {
            Rigidbody* have = r->body->rigidbody;
            // Colliders whose grouping still holds keep their body, and with it their touching
            // pairs; replacing it would make running contacts start again with Enter.
            if (r->trigger == trigger && have == want) continue;
            Unplace(r);
        }
        r->trigger = trigger;
        if (!trigger && want) {
            BodyRecord* b = rigidOf_[want];
            r->body = b;
            b->solids.push_back(r);
            b->shapeDirty = true;
        } else {
            // A lone collider's object takes the collider's place in the joining order.
            BodyRecord* b =
                NewBody(trigger ? BodyRecord::Kind::Trigger : BodyRecord::Kind::Static, r->seq);
            b->single = r;
            r->body = b;
            // A trigger under a rigid body stays a separate object that follows it. Sharing the
            // rigidbody pointer lets PairFilter reject pairs between the trigger and the body's
            // own parts.
            if (want) {
                b->follows = rigidOf_[want];
                b->rigidbody = want;
                b->follows->followers.push_back(b);
            }
        }
        r->chain.clear();
    }
    structureDirty_ = false;
}

// --- shapes and settings ---------------------------------------------------------------------

namespace {

// The collider's frame in the world: its object's position and rotation, moved to the centre.
Pose ColliderFrame(const Collider* c) {
    Transform* t = c->transform();
    return {t->TransformPoint(c->shape().center), t->rotation()};
}

// The extra inertia of a unit mass whose centre lies d away from the axis point (parallel axis
// theorem). For d = (2, 0, 0) the result is the diagonal 0, 4, 4: no change about x and 4 about
// the other two.
glm::mat3 Skew(const glm::vec3& d) {
    return glm::mat3(glm::dot(d, d)) - glm::outerProduct(d, d);
}

} // namespace

// The first pass builds missing or outdated shapes and finds the centre of mass; the second
// arranges the parts around that centre and sums their inertia for a total mass of 1. The body
// leaves the world for this and is put back at the end of SyncRigid.
void PhysicsWorld::RebuildRigid(BodyRecord* b) {
    Transform* t = b->owner();
    LeaveWorld(b);
    Pose owner{t->position(), t->rotation()};
    Pose toOwner = owner.Inverse();
    float total = 0;
    glm::vec3 weighted(0);
    std::vector<ColliderRecord*> parts;
    for (ColliderRecord* r : b->solids) {
        if (Doomed(r->collider)) continue;
        glm::vec3 scale = r->collider->transform()->lossyScale();
        ColliderShape desc = r->collider->shape();
        // A concave shape built while the body was kinematic is built again once the body is
        // dynamic.
        bool concaveMoving = r->built.concave && !b->rigidbody->isKinematic;
        if (!r->built.shape || desc != r->desc || scale != r->scale || concaveMoving) BuildShape(r);
        // The path stops at the owner, so moving the whole body does not look like a part moving
        // within it.
        physics_detail::ReadChain(r->collider->transform(), t, r->chain);
        r->local = toOwner * ColliderFrame(r->collider);
        if (!r->built.shape) continue;
        parts.push_back(r);
        total += r->built.volume;
        weighted += r->built.volume * r->local.position;
    }
    // Parts left out keep -1, which SyncRigid compares with their current state to notice when one
    // should come in or go.
    for (ColliderRecord* r : b->solids)
        r->child = -1;
    // Volume serves as weight: 1 at x = 0 and 3 at x = 4 put the centre at x = 3. With no volume
    // at all it falls on the owner's origin.
    b->com = total > 0 ? weighted / total : glm::vec3(0);
    glm::mat3 inertia(0);
    std::unique_ptr<btCompoundShape> compound;
    if (!parts.empty()) {
        compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
        for (ColliderRecord* r : parts) {
            // Bullet takes a body's origin as its centre of mass, so the parts are shifted by com
            // here and the poses are shifted back wherever they are read.
            glm::vec3 offset = r->local.position - b->com;
            Pose child{offset, r->local.rotation};
            r->child = compound->getNumChildShapes();
            compound->addChildShape(child.ToBt(), r->built.shape.get());
            // Each part's fraction of the unit mass; parts without volume share it equally.
            float share = total > 0 ? r->built.volume / total : 1.0f / float(parts.size());
            btVector3 own(0, 0, 0);
            r->built.shape->calculateLocalInertia(share, own);
            glm::mat3 rot = glm::mat3_cast(r->local.rotation);
            inertia += rot *
                           glm::mat3(glm::vec3(own.x(), 0, 0), glm::vec3(0, own.y(), 0),
                                     glm::vec3(0, 0, own.z())) *
                           glm::transpose(rot) +
                       share * Skew(offset);
        }
        // One part on the centre of mass needs no compound around it (much cheaper pairs).
        ColliderRecord* only = parts.front();
        if (parts.size() == 1 && glm::length(only->local.position - b->com) < 1e-6f &&
            only->local.rotation == glm::quat(1, 0, 0, 0)) {
            compound.reset();
            b->rigid()->setCollisionShape(only->built.shape.get());
        } else {
            b->rigid()->setCollisionShape(compound.get());
        }
    } else {
        // A body without parts still needs nonzero inertia, so it gets 1 about each axis.
        b->rigid()->setCollisionShape(b->empty.get());
        inertia = glm::mat3(1);
    }
    // The previous compound is freed here, after the body has been given its new shape.
    b->compound = std::move(compound);
    // Keeps the diagonal about the owner's axes. The lower bound matters because
    // ApplyRigidSettings divides by the largest value and Bullet reads zero inertia as unable to
    // turn.
    b->unitInertia =
        glm::max(glm::vec3(inertia[0][0], inertia[1][1], inertia[2][2]), glm::vec3(1e-9f));
    if (!parts.empty()) {
        b->rigid()->setFriction(parts.front()->collider->friction);
        b->rigid()->setRestitution(parts.front()->collider->bounciness);
    }
    b->shapeDirty = false;
    b->ownerScale = t->lossyScale();
    b->mass = -1; // apply mass and inertia again
    ApplyRigidSettings(b, true);
    // The centre may have shifted, so the body's world pose must be worked out again even if the
    // owner stood still.
    b->placed = false;
}

void PhysicsWorld::ApplyRigidSettings(BodyRecord* b, bool force) {
    Rigidbody* rb = b->rigidbody;
    btRigidBody* body = b->rigid();
    bool kinematicChanged = rb->isKinematic != b->kinematic;
    // Returning when nothing changed is needed for sleep as well as speed: the code below wakes a
    // dynamic body, so running it at each sync would keep the body awake.
    if (!force && !kinematicChanged && rb->mass == b->mass && rb->useGravity == b->gravity &&
        rb->constraints == b->constraints && gravity_ == b->gravityApplied &&
        rb->sleepThreshold == b->sleepThreshold)
        return;
    b->sleepThreshold = rb->sleepThreshold;
    // Bullet puts a body to sleep when its speed and its turning rate both stay low; the
    // energy threshold gives the speed, and the turning rate at which a body of this shape
    // carries the same energy (a small ball may spin fast with little energy).
    float energy = std::max(rb->sleepThreshold, 0.0f);
    float largestInertia = std::max({b->unitInertia.x, b->unitInertia.y, b->unitInertia.z});
    // A threshold of 0.02 gives a speed of 0.2; with a largest unit inertia of 0.01 the turning
    // rate is 2.
    body->setSleepingThresholds(std::sqrt(2 * energy), std::sqrt(2 * energy / largestInertia));
    b->mass = rb->mass;
    b->kinematic = rb->isKinematic;
    b->gravity = rb->useGravity;
    b->constraints = rb->constraints;
    b->gravityApplied = gravity_;
    uint32_t c = rb->constraints;
    auto axis = [&](uint32_t bit) { return (c & bit) ? 0.0f : 1.0f; };
    body->setLinearFactor(
        btVector3(axis(kFreezePositionX), axis(kFreezePositionY), axis(kFreezePositionZ)));
    body->setAngularFactor(
        btVector3(axis(kFreezeRotationX), axis(kFreezeRotationY), axis(kFreezeRotationZ)));
    if (b->kinematic) {
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0, btVector3(0, 0, 0));
        body->setGravity(btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(body->getCollisionFlags() &
                                ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet treats zero mass as immovable, so a dynamic body is kept just above it.
        float mass = std::max(rb->mass, 1e-7f);
        body->setMassProps(mass, ToBt(b->unitInertia * mass));
        body->setGravity(rb->useGravity ? ToBt(gravity_) : btVector3(0, 0, 0));
        // A kinematic body was set to DISABLE_DEACTIVATION, a state that ordinary activation does
        // not replace; it has to be forced out to be able to sleep again.
        if (kinematicChanged) body->forceActivationState(ACTIVE_TAG);
        body->activate(true);
    }
    body->updateInertiaTensor();
    // PairFilter reads the kinematic flag, so the pairs have to be formed anew.
    if (kinematicChanged && b->inWorld) b->readd = true;
}

// --- synchronisation -------------------------------------------------------------------------

void PhysicsWorld::Sync(bool forStep) {
    // A request made during the simulation is ignored, as Bullet's objects must not be changed in
    // the middle of it.
    if (stepping_) return;
    for (auto& r : colliders_)
        if (r->collider->isTrigger != r->trigger || !r->body) structureDirty_ = true;
    if (structureDirty_) ResolveStructure();
    gravity_ = Physics::gravity;
    // Rigid bodies go first because followers read their pose, their centre of mass and whether
    // they are in the world. A dt of 0 marks a sync for queries, which must not apply drag.
    for (auto& b : bodies_)
        if (b->kind == BodyRecord::Kind::Rigid) SyncRigid(b.get(), forStep ? lastDt_ : 0);
    for (auto& b : bodies_)
        if (b->kind != BodyRecord::Kind::Rigid) SyncLone(b.get());
}

void PhysicsWorld::SyncRigid(BodyRecord* b, float dt) {
    Rigidbody* rb = b->rigidbody;
    Transform* t = rb->transform();
    btRigidBody* body = b->rigid();
    if (Doomed(rb)) {
        if (b->inWorld) {
            LeaveWorld(b);
            ForgetPairsOf(b->seq);
        }
        return;
    }
    bool ownerMoved = physics_detail::ChainChanged(t, nullptr, b->chain);
    if (rb->isKinematic != b->kinematic) b->shapeDirty = true;
    if (ownerMoved && t->lossyScale() != b->ownerScale) b->shapeDirty = true;
    for (ColliderRecord* r : b->solids) {
        if (b->shapeDirty) break;
        // Rebuilds when a part in the shape is doomed or has no shape, or when a part left out
        // could now take part.
        if ((r->child < 0) != (Doomed(r->collider) || !r->built.shape) ||
            r->collider->shape() != r->desc ||
            physics_detail::ChainChanged(r->collider->transform(), t, r->chain))
            b->shapeDirty = true;
        else if (r->collider->friction != body->getFriction() && r == b->solids.front())
            b->shapeDirty = true;
    }
    if (b->shapeDirty) RebuildRigid(b);
    ApplyRigidSettings(b, false);
    int layer = rb->gameObject()->layer;
    if (layer != b->layer) {
        b->layer = layer;
        b->readd = true;
    }
    if (b->readd) LeaveWorld(b);

    bool placedNow = false;
    if (ownerMoved || !b->placed) {
        Pose owner{t->position(), t->rotation()};
        // The body's pose is the owner's shifted to the centre of mass. An unturned owner at y = 1
        // with com at y = 0.5 puts the body at y = 1.5.
        btTransform pose = (owner * Pose{b->com, glm::quat(1, 0, 0, 0)}).ToBt();
        body->setWorldTransform(pose);
        // The interpolation pose moves along, so a placement by hand is a jump and gives a
        // kinematic body no velocity.
        body->setInterpolationWorldTransform(pose);
        if (b->placed && !b->kinematic) body->activate(true);
        b->placed = true;
        placedNow = true;
        physics_detail::ReadChain(t, nullptr, b->chain);
    }
    if (b->hasMovePosition || b->hasMoveRotation) {
        // Recovers the owner's pose from the body's, so a request for just a position keeps the
        // rotation and the reverse.
        Pose owner = Pose::FromBt(body->getWorldTransform()) * Pose{-b->com, glm::quat(1, 0, 0, 0)};
        if (b->hasMovePosition) owner.position = b->movePosition;
        if (b->hasMoveRotation) owner.rotation = glm::normalize(b->moveRotation);
        btTransform pose = (owner * Pose{b->com, glm::quat(1, 0, 0, 0)}).ToBt();
        body->setWorldTransform(pose);
        // A kinematic body keeps its previous pose as the interpolation start, so the step
        // gives it the velocity of the move and it pushes what is in its way.
        if (!b->kinematic) {
            body->setInterpolationWorldTransform(pose);
            body->activate(true);
        }
        b->hasMovePosition = b->hasMoveRotation = false;
        // The pose stored in before is taken after this move, so WriteBack would see no difference
        // and leave the transform behind without the flag.
        b->moved = true;
        placedNow = true;
    }
    // Entering computes the bounds; a body already in the world needs them refreshed so that
    // queries before the next step find it where it now is.
    if (b->inWorld) {
        if (placedNow) world_->updateSingleAabb(body);
    } else {
        EnterWorld(b);
    }
    if (dt == 0) return; // a query's sync: the step itself is still to come
    if (!b->kinematic && body->isActive()) {
        // Speed 10 with drag 0.5 and dt 0.02 becomes 9.9. The clamp at 0 stops the body when drag
        // * dt exceeds 1, where it would otherwise reverse.
        if (rb->drag > 0)
            body->setLinearVelocity(body->getLinearVelocity() *
                                    std::max(0.0f, 1.0f - rb->drag * dt));
        if (rb->angularDrag > 0)
            body->setAngularVelocity(body->getAngularVelocity() *
                                     std::max(0.0f, 1.0f - rb->angularDrag * dt));
    }
    b->before = body->getWorldTransform();
    b->velocityBefore = ToGlm(body->getLinearVelocity());
}

void PhysicsWorld::SyncLone(BodyRecord* b) {
    ColliderRecord* r = b->single;
    Collider* c = r->collider;
    Transform* t = c->transform();
    BodyRecord* f = b->follows;
    // A follower leaves together with its body, whose state SyncRigid has already settled in this
    // sync.
    if (Doomed(c) || (f && !f->inWorld)) {
        if (b->inWorld) {
            LeaveWorld(b);
            ForgetPairsOf(b->seq);
        }
        return;
    }
    // For a follower the path ends at the body's owner, so the chain tells whether it moved
    // relative to the body.
    Transform* stop = f ? f->owner() : nullptr;
    bool moved = physics_detail::ChainChanged(t, stop, r->chain) || !b->object;
    glm::vec3 scale = t->lossyScale();
    ColliderShape desc = c->shape();
    bool reshape = !b->object || desc != r->desc || scale != r->scale ||
                   c->friction != b->object->getFriction() ||
                   c->bounciness != b->object->getRestitution();
    int layer = c->gameObject()->layer;
    if (layer != b->layer) {
        b->layer = layer;
        b->readd = true;
    }
    if (reshape || b->readd) LeaveWorld(b);
    if (reshape) {
        BuildShape(r);
        if (!b->object) {
            b->object = std::make_unique<btCollisionObject>();
            b->object->setUserPointer(b);
        }
        btCollisionObject* o = b->object.get();
        o->setCollisionShape(r->built.shape ? r->built.shape.get() : nullptr);
        int flags = o->getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                      btCollisionObject::CF_NO_CONTACT_RESPONSE |
                      btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        // A follower is kinematic because it is carried along with its body. The no-response flag
        // lets a trigger report contacts without pushing.
        flags |= f ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (b->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (r->built.edgeInfo) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        o->setCollisionFlags(flags);
        o->setFriction(c->friction);
        o->setRestitution(c->bounciness);
        // Static objects rest like sleeping ones, so resting bodies do not keep testing them.
        o->setActivationState(f ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        moved = true;
    }
    // Without a usable shape the object stays out of the world; LeaveWorld has already run if the
    // shape changed.
    if (!r->built.shape) return;
    if (moved) {
        if (f) {
            Transform* ot = f->owner();
            Pose owner{ot->position(), ot->rotation()};
            r->local = owner.Inverse() * ColliderFrame(c);
        }
        physics_detail::ReadChain(t, stop, r->chain);
    }
    btCollisionObject* o = b->object.get();
    if (f) {
        // Starts from Bullet's pose and not from the owner's transform, because a requested move
        // has reached the body by now but reaches the transform in WriteBack.
        Pose body = Pose::FromBt(f->rigid()->getWorldTransform());
        Pose pose = body * Pose{-f->com, glm::quat(1, 0, 0, 0)} * r->local;
        o->setWorldTransform(pose.ToBt());
        o->setInterpolationWorldTransform(pose.ToBt());
    } else if (moved) {
        Pose pose = ColliderFrame(c);
        o->setWorldTransform(pose.ToBt());
        o->setInterpolationWorldTransform(pose.ToBt());
    }
    bool entered = !b->inWorld;
    EnterWorld(b);
    if (!entered && (moved || f)) world_->updateSingleAabb(o);
    if (!entered && moved && !f) WakeTouching(b); // what rested on it must notice
}

void PhysicsWorld::WriteBack() {
    for (auto& owned : bodies_) {
        BodyRecord* b = owned.get();
        if (b->kind != BodyRecord::Kind::Rigid || !b->inWorld) continue;
        btRigidBody* body = b->rigid();
        const btTransform& now = body->getWorldTransform();
        // Exact comparison leaves the transforms of resting bodies untouched, so their versions do
        // not change.
        bool moved = b->moved || !(now.getOrigin() == b->before.getOrigin());
        bool turned = b->moved || !(now.getBasis() == b->before.getBasis());
        b->moved = false;
        if (!moved && !turned) continue;
        Transform* t = b->owner();
        Pose owner = Pose::FromBt(now) * Pose{-b->com, glm::quat(1, 0, 0, 0)};
        // The rotation is written only when it changed. The position is written in both cases,
        // because turning about the centre of mass also swings the owner's origin unless the two
        // coincide.
        if (turned) t->SetRotation(owner.rotation);
        t->SetPosition(owner.position);
        // Reads the versions after writing them; otherwise the next sync would take this write for
        // a move from outside and place the body again.
        physics_detail::ReadChain(t, nullptr, b->chain);
    }
}

// --- the step --------------------------------------------------------------------------------

void PhysicsWorld::OnFixedStep(float dt) {
    lastDt_ = dt;
    Sync(true);
    stepping_ = true;
    // With 0 substeps Bullet advances by exactly dt in one go and keeps no remainder or
    // interpolation.
    world_->stepSimulation(dt, 0, dt);
    stepping_ = false;
    WriteBack();
    CollectContacts();
}

void PhysicsWorld::OnAfterFixedStep() {
    // The events are moved into a local list first, so a callback that leads to new ones cannot
    // alter the list being walked.
    std::vector<physics_detail::ContactEvent> events;
    events.swap(events_);
    for (auto& e : events)
        DeliverEvent(e);
    events.clear();
    if (events_.empty()) events_.swap(events); // keep the capacity
}

// Gives null for a component that is not registered.
btRigidBody* PhysicsWorld::BodyOf(const Rigidbody* rb) {
    return rb->record_ ? rb->record_->rigid() : nullptr;
}

BodyRecord* PhysicsWorld::RecordOf(const Rigidbody* rb) {
    return rb->record_;
}

} // namespace engine
