// Contacts: after each step the touching pairs are read from Bullet's manifolds, compared with
// the previous step's and turned into enter, stay and exit calls, delivered in the order the
// pairs' objects joined the world.
#include <algorithm>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ContactEvent;
using physics_detail::ToGlm;

namespace {

// The smaller joining number must come first: it fills the upper 32 bits, so sorting keys orders
// pairs by their earlier object and then by the later one. With lo 2 and hi 5 the key is
// 0x200000005; swapped arguments would give the same pair a second key.
uint64_t PairKey(uint64_t lo, uint64_t hi) {
    return (lo << 32) | (hi & 0xffffffffu);
}

Rigidbody* BodyComponent(const BodyRecord* b) {
    return b->hasBody() ? b->rigidbody : nullptr;
}

// A rigid body is awake while Bullet keeps it active, and a follower shares the state of the body
// it follows. A collider without a body counts as asleep, so the other side of the pair decides
// alone whether Stay is sent.
bool Awake(const BodyRecord* b) {
    if (b->kind == BodyRecord::Kind::Rigid) return b->object->isActive();
    return b->follows && b->follows->object->isActive();
}

// Still able to take part in a callback: alive, enabled, active and not waiting to be
// destroyed (a callback may have destroyed or deactivated it).
bool Live(const Collider* c) {
    if (!c || !c->enabled() || c->IsDestroyPending()) return false;
    for (const GameObject* g = c->gameObject(); g; g = g->parent())
        if (g->IsDestroyPending()) return false;
    return c->gameObject()->activeInHierarchy();
}

bool Live(const GameObject* g) {
    if (!g || !g->activeInHierarchy()) return false;
    for (; g; g = g->parent())
        if (g->IsDestroyPending()) return false;
    return true;
}

} // namespace

// Drops the pairs without an Exit event; if the same objects are found touching again, they report
// Enter. Both halves of the key are compared because the record may be either side. Touch holds
// plain pointers to records, so this has to run before a record is freed.
void PhysicsWorld::ForgetPairsOf(uint64_t seq) {
    std::erase_if(touching_, [seq](const physics_detail::Touch& t) {
        return (t.key >> 32) == seq || (t.key & 0xffffffffu) == seq;
    });
}

// Bodies asleep against B would not notice it leave or move: Bullet wakes bodies only
// through contacts that still exist.
void PhysicsWorld::WakeTouching(BodyRecord* b) {
    // The list is that of the last collected step, so this must run before ForgetPairsOf removes
    // the pairs, which is the order DestroyBody keeps.
    for (const auto& t : touching_) {
        BodyRecord* other = t.a == b ? t.b : t.b == b ? t.a : nullptr;
        if (other && other->kind == BodyRecord::Kind::Rigid && !other->kinematic)
            other->rigid()->activate(true);
    }
}

namespace {

bool HasBehaviour(const GameObject* g) {
    for (auto& c : g->components())
        if (dynamic_cast<const Behaviour*>(c.get())) return true;
    return false;
}

// A trigger under a rigid body reports to the body's object as its target and also to the object
// that carries the collider. When both are the same the result is null, so its behaviours are not
// called twice.
GameObject* OwnObject(const BodyRecord* b) {
    if (!b->isTrigger()) return nullptr;
    GameObject* own = b->single->collider->gameObject();
    return own != b->target() ? own : nullptr;
}

} // namespace

// Pairs nobody listens to need no event; the answer is kept until a component count changes.
bool PhysicsWorld::Listens(BodyRecord* b) {
    GameObject* target = b->target();
    GameObject* own = OwnObject(b);
    size_t n0 = target->components().size();
    size_t n1 = own ? own->components().size() : 0;
    if (n0 != b->listenCheck[0] || n1 != b->listenCheck[1]) {
        b->listenCheck[0] = n0;
        b->listenCheck[1] = n1;
        b->listens = HasBehaviour(target) || (own && HasBehaviour(own));
    }
    return b->listens;
}

// Works in three passes: gather the manifolds that touch, fold those of one pair into a single
// Touch, then compare that sorted list with the previous step's.
void PhysicsWorld::CollectContacts() {
    refs_.clear();
    const float offset = Physics::defaultContactOffset;
    int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        bool touching = false;
        // Bullet may keep a manifold whose points have drifted apart, so a pair counts as touching
        // when at least one point lies within the contact offset.
        for (int k = 0; k < n && !touching; ++k)
            touching = m->getContactPoint(k).getDistance() <= offset;
        if (!touching) continue;
        auto* b0 = static_cast<BodyRecord*>(m->getBody0()->getUserPointer());
        auto* b1 = static_cast<BodyRecord*>(m->getBody1()->getUserPointer());
        if (!b0 || !b1 || b0 == b1) continue;
        // Bullet's order of the two bodies need not match the joining order. If body 0 has number
        // 9 and body 1 has 4, swapped is true, the key is made from 4 and 9, and body 1 becomes
        // side A.
        bool swapped = b0->seq > b1->seq;
        uint64_t key = swapped ? PairKey(b1->seq, b0->seq) : PairKey(b0->seq, b1->seq);
        refs_.push_back({key, m, swapped});
    }
    // Stable, so a pair's manifolds keep Bullet's (deterministic) order.
    std::stable_sort(refs_.begin(), refs_.end(),
                     [](const auto& x, const auto& y) { return x.key < y.key; });
    current_.clear();
    for (uint32_t i = 0; i < refs_.size(); ++i) {
        const auto& r = refs_[i];
        // Equal keys are neighbours after the sort, so a Touch covers the run of refs_ from first
        // up to first + count.
        if (!current_.empty() && current_.back().key == r.key) {
            ++current_.back().count;
            continue;
        }
        physics_detail::Touch t;
        t.key = r.key;
        auto* b0 = static_cast<BodyRecord*>(r.manifold->getBody0()->getUserPointer());
        auto* b1 = static_cast<BodyRecord*>(r.manifold->getBody1()->getUserPointer());
        t.a = r.swapped ? b1 : b0;
        t.b = r.swapped ? b0 : b1;
        for (int k = 0; k < r.manifold->getNumContacts(); ++k) {
            const btManifoldPoint& p = r.manifold->getContactPoint(k);
            if (p.getDistance() > offset) continue;
            t.childA = r.swapped ? p.m_index1 : p.m_index0;
            t.childB = r.swapped ? p.m_index0 : p.m_index1;
            break;
        }
        t.first = i;
        t.count = 1;
        current_.push_back(t);
    }

    events_.clear();
    using Phase = ContactEvent::Phase;
    // Both lists are in ascending key order without duplicates, so one walk finds the differences.
    // Keys 3 and 7 before and 7 and 9 now give Exit for 3, Stay for 7 and Enter for 9. Erasing
    // pairs from touching_ keeps this order.
    size_t i = 0, j = 0;
    while (i < touching_.size() || j < current_.size()) {
        if (j == current_.size() || (i < touching_.size() && touching_[i].key < current_[j].key)) {
            // An old Touch carries indices into the previous refs_, which has been refilled by
            // now; Emit therefore reads no points for Exit.
            Emit(touching_[i++], Phase::Exit);
        } else if (i == touching_.size() || current_[j].key < touching_[i].key) {
            Emit(current_[j++], Phase::Enter);
        } else {
            Emit(current_[j++], Phase::Stay);
            ++i;
        }
    }
    touching_.swap(current_);
}

void PhysicsWorld::Emit(const physics_detail::Touch& t, ContactEvent::Phase phase) {
    BodyRecord* a = t.a;
    BodyRecord* b = t.b;
    // A resting pair stops sending Stay once neither side is awake, but it remains in touching_,
    // so the end of the contact is still noticed.
    if (phase == ContactEvent::Phase::Stay && !Awake(a) && !Awake(b)) return;
    if (!Listens(a) && !Listens(b)) return;
    ContactEvent e;
    e.phase = phase;
    e.key = t.key;
    e.trigger = a->isTrigger() || b->isTrigger();
    e.colliderA = physics_detail::ColliderOfChild(a, t.childA);
    e.colliderB = physics_detail::ColliderOfChild(b, t.childB);
    e.bodyA = BodyComponent(a);
    e.bodyB = BodyComponent(b);
    e.targetA = a->target();
    e.targetB = b->target();
    e.ownA = OwnObject(a);
    e.ownB = OwnObject(b);
    // These are the velocities from before the step, since the solver has already changed the
    // current ones by the time contacts are read.
    e.velocityA = a->velocityBefore;
    e.velocityB = b->velocityBefore;
    if (phase != ContactEvent::Phase::Exit && !e.trigger) {
        const float offset = Physics::defaultContactOffset;
        for (uint32_t r = t.first; r < t.first + t.count; ++r) {
            const auto& ref = refs_[r];
            const btPersistentManifold* m = ref.manifold;
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (p.getDistance() > offset) continue;
                // Bullet's normal points from body 1 to body 0; ours from B to A.
                glm::vec3 normal = ToGlm(p.m_normalWorldOnB) * (ref.swapped ? -1.0f : 1.0f);
                ContactPoint cp;
                cp.point = (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
                cp.normal = normal;
                cp.separation = p.getDistance();
                cp.thisCollider =
                    physics_detail::ColliderOfChild(a, ref.swapped ? p.m_index1 : p.m_index0);
                cp.otherCollider =
                    physics_detail::ColliderOfChild(b, ref.swapped ? p.m_index0 : p.m_index1);
                e.points.push_back(std::move(cp));
                // The normal points towards A, so the sum is the impulse A received; MakeCollision
                // negates it for B.
                e.impulseOnA += normal * p.getAppliedImpulse();
            }
        }
    }
    events_.push_back(std::move(e));
}

namespace {

// The behaviours of an object, held by reference while callbacks run.
void BehavioursOf(GameObject* g, std::vector<Ref<Behaviour>>& out) {
    if (!g) return;
    for (auto& c : g->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.push_back(b);
}

// Turns the shared event into one side's view, where relativeVelocity is the other side's velocity
// minus its own. If A moves at 5 along x and B rests, A is given -5 and B is given 5.
Collision MakeCollision(const ContactEvent& e, bool sideA) {
    Collision c;
    c.collider = sideA ? e.colliderB : e.colliderA;
    c.rigidbody = sideA ? e.bodyB : e.bodyA;
    c.gameObject = sideA ? e.targetB : e.targetA;
    c.relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
    c.impulse = sideA ? e.impulseOnA : -e.impulseOnA;
    c.contacts = e.points;
    if (!sideA)
        for (auto& p : c.contacts) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
        }
    return c;
}

} // namespace

// Calls side A's listeners and then side B's. The pair is tested again before each call because an
// earlier callback may have destroyed or disabled a part of it; that ends delivery for both sides,
// Exit included.
void PhysicsWorld::DeliverEvent(const ContactEvent& e) {
    auto pairLive = [&] {
        return Live(e.colliderA.get()) && Live(e.colliderB.get()) && Live(e.targetA.get()) &&
               Live(e.targetB.get());
    };
    std::vector<Ref<Behaviour>> listeners;
    for (int side = 0; side < 2; ++side) {
        if (!pairLive()) return;
        bool sideA = side == 0;
        listeners.clear();
        BehavioursOf((sideA ? e.targetA : e.targetB).get(), listeners);
        BehavioursOf((sideA ? e.ownA : e.ownB).get(), listeners);
        if (listeners.empty()) continue;
        Collider* other = (sideA ? e.colliderB : e.colliderA).get();
        std::optional<Collision> collision;
        if (!e.trigger) collision = MakeCollision(e, sideA);
        for (auto& ref : listeners) {
            if (!pairLive()) return;
            Behaviour* b = ref.get();
            if (!b || b->IsDestroyPending() || !Live(b->gameObject())) continue;
            // An exception ends that one callback; it is logged and the remaining listeners are
            // still called.
            try {
                switch (e.phase) {
                case ContactEvent::Phase::Enter:
                    if (e.trigger)
                        b->OnTriggerEnter(other);
                    else
                        b->OnCollisionEnter(*collision);
                    break;
                case ContactEvent::Phase::Stay:
                    if (e.trigger)
                        b->OnTriggerStay(other);
                    else
                        b->OnCollisionStay(*collision);
                    break;
                case ContactEvent::Phase::Exit:
                    if (e.trigger)
                        b->OnTriggerExit(other);
                    else
                        b->OnCollisionExit(*collision);
                    break;
                }
            } catch (const std::exception& ex) {
                Debug::LogException("Contact callback of " + b->gameObject()->name + ": " +
                                    ex.what());
            }
        }
    }
}

} // namespace engine
