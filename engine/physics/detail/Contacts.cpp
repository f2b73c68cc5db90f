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
using physics_detail::PairContacts;
using physics_detail::ToGlm;

namespace {

uint64_t PairKey(uint64_t lo, uint64_t hi) {
    return (lo << 32) | (hi & 0xffffffffu);
}

Rigidbody* BodyComponent(const BodyRecord* b) {
    return b->hasBody() ? b->rigidbody : nullptr;
}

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

void PhysicsWorld::ForgetPairsOf(uint64_t seq) {
    auto involves = [seq](uint64_t key) {
        return (key >> 32) == seq || (key & 0xffffffffu) == seq;
    };
    std::erase_if(touching_, involves);
    std::erase_if(lastFound_, [&](const auto& kv) { return involves(kv.first); });
}

void PhysicsWorld::CollectContacts() {
    std::swap(found_, lastFound_);
    found_.clear();
    current_.clear();
    const float offset = Physics::defaultContactOffset;
    int count = dispatcher_->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int n = m->getNumContacts();
        if (n == 0) continue;
        auto* b0 = static_cast<BodyRecord*>(m->getBody0()->getUserPointer());
        auto* b1 = static_cast<BodyRecord*>(m->getBody1()->getUserPointer());
        if (!b0 || !b1 || b0 == b1) continue;
        bool swapped = b0->seq > b1->seq;
        BodyRecord* lo = swapped ? b1 : b0;
        BodyRecord* hi = swapped ? b0 : b1;
        PairContacts* pc = nullptr;
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > offset) continue;
            if (!pc) {
                uint64_t key = PairKey(lo->seq, hi->seq);
                auto [it, fresh] = found_.try_emplace(key);
                pc = &it->second;
                if (fresh) {
                    pc->a = lo;
                    pc->b = hi;
                    current_.push_back(key);
                }
            }
            // Bullet's normal points from body 1 to body 0; ours from B to A.
            glm::vec3 normal = ToGlm(p.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
            int childA = swapped ? p.m_index1 : p.m_index0;
            int childB = swapped ? p.m_index0 : p.m_index1;
            if (pc->points.empty()) {
                pc->childA = childA;
                pc->childB = childB;
            }
            ContactPoint cp;
            cp.point = (ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f;
            cp.normal = normal;
            cp.separation = p.getDistance();
            cp.thisCollider = physics_detail::ColliderOfChild(lo, childA);
            cp.otherCollider = physics_detail::ColliderOfChild(hi, childB);
            pc->points.push_back(std::move(cp));
            pc->impulseOnA += normal * p.getAppliedImpulse();
        }
    }
    std::sort(current_.begin(), current_.end());

    events_.clear();
    auto emit = [&](uint64_t key, ContactEvent::Phase phase, PairContacts* pc) {
        BodyRecord* a = pc->a;
        BodyRecord* b = pc->b;
        if (phase == ContactEvent::Phase::Stay && !Awake(a) && !Awake(b)) return;
        ContactEvent e;
        e.phase = phase;
        e.key = key;
        e.trigger = a->isTrigger() || b->isTrigger();
        e.colliderA = physics_detail::ColliderOfChild(a, pc->childA);
        e.colliderB = physics_detail::ColliderOfChild(b, pc->childB);
        e.bodyA = BodyComponent(a);
        e.bodyB = BodyComponent(b);
        e.targetA = a->target();
        e.targetB = b->target();
        if (e.trigger) {
            if (a->isTrigger() && a->single->collider->gameObject() != a->target())
                e.ownA = a->single->collider->gameObject();
            if (b->isTrigger() && b->single->collider->gameObject() != b->target())
                e.ownB = b->single->collider->gameObject();
        }
        e.velocityA = a->velocityBefore;
        e.velocityB = b->velocityBefore;
        if (phase != ContactEvent::Phase::Exit) {
            e.impulseOnA = pc->impulseOnA;
            e.points = pc->points;
        }
        events_.push_back(std::move(e));
    };
    size_t i = 0, j = 0;
    while (i < touching_.size() || j < current_.size()) {
        if (j == current_.size() || (i < touching_.size() && touching_[i] < current_[j])) {
            auto it = lastFound_.find(touching_[i]);
            if (it != lastFound_.end() && bodyBySeq_.count(touching_[i] >> 32) &&
                bodyBySeq_.count(touching_[i] & 0xffffffffu))
                emit(touching_[i], ContactEvent::Phase::Exit, &it->second);
            ++i;
        } else if (i == touching_.size() || current_[j] < touching_[i]) {
            emit(current_[j], ContactEvent::Phase::Enter, &found_[current_[j]]);
            ++j;
        } else {
            emit(current_[j], ContactEvent::Phase::Stay, &found_[current_[j]]);
            ++i;
            ++j;
        }
    }
    touching_.assign(current_.begin(), current_.end());
}

namespace {

// The behaviours of an object, held by reference while callbacks run.
void BehavioursOf(GameObject* g, std::vector<Ref<Behaviour>>& out) {
    if (!g) return;
    for (auto& c : g->components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.push_back(b);
}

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
