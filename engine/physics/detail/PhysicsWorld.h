#pragma once
// Internal: the Bullet world behind the physics components. Only files of engine/physics
// include this header.
//
// Every collider is a record. A solid collider under a rigid body is one child of the body's
// compound shape; any other collider (static, or a trigger) is a Bullet object of its own, a
// trigger under a rigid body following that body. Records keep the transform versions of the
// chain they were placed from, so a pose or scale set by hand is noticed without a callback.
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class Transform;

namespace physics_detail {

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// A rigid pose (no scale).
struct Pose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    Pose operator*(const Pose& local) const {
        return {position + rotation * local.position, rotation * local.rotation};
    }
    Pose Inverse() const {
        glm::quat inv = glm::inverse(rotation);
        return {inv * -position, inv};
    }
    btTransform ToBt() const {
        return btTransform(physics_detail::ToBt(rotation), physics_detail::ToBt(position));
    }
    static Pose FromBt(const btTransform& t) {
        return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
    }
};

// Transform versions from a transform up to (not including) STOP, for noticing changes.
void ReadChain(const Transform* from, const Transform* stop, std::vector<uint64_t>& out);
bool ChainChanged(const Transform* from, const Transform* stop, const std::vector<uint64_t>& seen);

struct BodyRecord;

// The Bullet shape of one collider, built for one world scale.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    // Mesh data the shape points into.
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    float volume = 0;
    bool concave = false;
};

struct ColliderRecord {
    Collider* collider = nullptr;
    uint64_t seq = 0;           // order of joining, for stable answers
    BodyRecord* body = nullptr; // the Bullet object the collider is part of
    int child = -1;             // index in the body's compound, for solid colliders of a body
    BuiltShape built;
    ColliderShape desc; // what the built shape was made from
    glm::vec3 scale{1}; // world scale it was made for
    bool trigger = false;
    Pose local;                  // pose relative to the body's transform (unscaled)
    std::vector<uint64_t> chain; // versions from the collider's transform up to its body's
    int layer = 0;
};

struct BodyRecord {
    enum class Kind { Rigid, Static, Trigger };
    Kind kind = Kind::Static;
    uint64_t seq = 0;
    Rigidbody* rigidbody = nullptr;            // Rigid: its component; Trigger: the body it follows
    BodyRecord* follows = nullptr;             // Trigger under a rigid body
    ColliderRecord* single = nullptr;          // Static and Trigger: the collider
    std::vector<ColliderRecord*> solids;       // Rigid: the compound's children, in order
    std::vector<BodyRecord*> followers;        // Rigid: the triggers that move with it
    std::unique_ptr<btCollisionObject> object; // a btRigidBody for Rigid
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    glm::vec3 com{0};            // centre of mass in the owner's frame
    glm::vec3 unitInertia{1};    // principal inertia for a mass of 1
    bool placed = false;         // the Bullet pose has been taken from the transform
    std::vector<uint64_t> chain; // owner transform versions up to the root
    glm::vec3 ownerScale{1};
    bool inWorld = false;
    bool shapeDirty = true; // compound or shape must be rebuilt
    bool readd = false;     // must leave and re-enter the world (filters, flags)
    int layer = 0;
    // What the body settings were when last applied.
    float mass = -1, drag = 0, angularDrag = 0;
    bool kinematic = false, gravity = true;
    uint32_t constraints = 0;
    glm::vec3 gravityApplied{0};
    float sleepThreshold = -1;
    // Whether the objects that would hear about this body's contacts have behaviours, and the
    // component counts that answer was read at.
    bool listens = false;
    size_t listenCheck[2] = {size_t(-1), size_t(-1)};
    // Pose and velocities before the step, to notice motion and report relative speed.
    btTransform before;
    glm::vec3 velocityBefore{0};
    // Pending moves and forces.
    bool hasMovePosition = false, hasMoveRotation = false;
    glm::vec3 movePosition{0};
    glm::quat moveRotation{1, 0, 0, 0};
    bool moved = false; // the body was placed by hand; its pose goes back to the transform

    btRigidBody* rigid() const { return static_cast<btRigidBody*>(object.get()); }
    Transform* owner() const;
    GameObject* target() const; // the object that receives this side's callbacks
    bool dynamic() const { return kind == Kind::Rigid && rigidbody && !rigidbody->isKinematic; }
    bool hasBody() const { return kind == Kind::Rigid || follows != nullptr; }
    bool isTrigger() const { return kind == Kind::Trigger; }
};

// The collider of a compound child (the first part when CHILD names none), or the single
// collider of a lone object.
Collider* ColliderOfChild(BodyRecord* b, int child);

// A touching pair of one step; A joined the world first. Its manifolds are refs[first, +count).
struct Touch {
    uint64_t key = 0;
    BodyRecord* a = nullptr;
    BodyRecord* b = nullptr;
    int childA = -1, childB = -1; // the compound children of the first contact
    uint32_t first = 0, count = 0;
};

struct ManifoldRef {
    uint64_t key;
    const btPersistentManifold* manifold;
    bool swapped; // body 0 of the manifold is B
};

// A callback to deliver once the step is over.
struct ContactEvent {
    enum class Phase { Enter, Stay, Exit };
    Phase phase = Phase::Enter;
    bool trigger = false;
    uint64_t key = 0;
    Ref<Collider> colliderA, colliderB;
    Ref<Rigidbody> bodyA, bodyB;
    Ref<GameObject> targetA, targetB;
    Ref<GameObject> ownA, ownB; // the collider's own object, when it differs from the target
    glm::vec3 velocityA{0}, velocityB{0};
    glm::vec3 impulseOnA{0};
    std::vector<ContactPoint> points; // from A's side
};

} // namespace physics_detail

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The world of the running engine, made on first use; Find does not make one.
    static PhysicsWorld& Get();
    static PhysicsWorld* Find();

    int order() const override { return -100; }
    void OnFixedStep(float dt) override;
    void OnAfterFixedStep() override;

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddRigidbody(Rigidbody* rb);
    void RemoveRigidbody(Rigidbody* rb);

    // Brings the world up to date with the components and transforms; FOR_STEP also applies
    // drag and notes the poses the step starts from.
    void Sync(bool forStep = false);
    // Bodies for direct use (velocity, forces); synced first so the body exists.
    btRigidBody* BodyOf(const Rigidbody* rb);
    physics_detail::BodyRecord* RecordOf(const Rigidbody* rb);
    Rigidbody* AttachedRigidbody(const Collider* c);

    // Queries.
    int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                   uint32_t mask, bool hitTriggers, const Collider* ignore,
                   std::vector<RaycastHit>& out);
    void OverlapSphere(const glm::vec3& center, float radius, uint32_t mask, bool hitTriggers,
                       std::vector<Collider*>& out);
    bool Bounds(const Collider* c, glm::vec3& min, glm::vec3& max);

    size_t bodyCount() const { return bodies_.size(); }
    btDiscreteDynamicsWorld& bullet() { return *world_; }

private:
    using BodyRecord = physics_detail::BodyRecord;
    using ColliderRecord = physics_detail::ColliderRecord;

    void ResolveStructure();
    void PlaceCollider(ColliderRecord* r);
    void Unplace(ColliderRecord* r);
    BodyRecord* NewBody(BodyRecord::Kind kind, uint64_t seq = 0);
    void DestroyBody(BodyRecord* b);
    void LeaveWorld(BodyRecord* b);
    void EnterWorld(BodyRecord* b);
    void BuildShape(ColliderRecord* r);
    void RebuildRigid(BodyRecord* b);
    void ApplyRigidSettings(BodyRecord* b, bool force);
    void SyncRigid(BodyRecord* b, float dt);

public:
    // Applies changed Rigidbody properties now (before a force that depends on the mass).
    void RefreshSettings(BodyRecord* b) { ApplyRigidSettings(b, false); }

private:
    void SyncLone(BodyRecord* b);
    void WriteBack();
    void CollectContacts();
    void DeliverEvent(const physics_detail::ContactEvent& e);
    bool Listens(BodyRecord* b);
    void Emit(const physics_detail::Touch& t, physics_detail::ContactEvent::Phase phase);
    void ForgetPairsOf(uint64_t seq);
    void WakeTouching(BodyRecord* b);
    bool Alive(BodyRecord* b) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<std::unique_ptr<ColliderRecord>> colliders_; // in joining order
    std::vector<std::unique_ptr<BodyRecord>> bodies_;        // in joining order
    std::unordered_map<const Rigidbody*, BodyRecord*> rigidOf_;
    std::unordered_map<uint64_t, BodyRecord*> bodyBySeq_;
    uint64_t nextSeq_ = 1;
    bool structureDirty_ = false;
    glm::vec3 gravity_{0};
    float lastDt_ = 0.02f;
    bool stepping_ = false;

    // Touching pairs of the last step and of this one, sorted by key.
    std::vector<physics_detail::Touch> touching_;
    std::vector<physics_detail::Touch> current_;
    std::vector<physics_detail::ManifoldRef> refs_;
    std::vector<physics_detail::ContactEvent> events_;
};

} // namespace engine
