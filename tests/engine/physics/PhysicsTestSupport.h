/*
 * Builds ready-made objects for physics scenes and logs contact callbacks in one shared list. A
 * Listener on an object appends an Event to Events() for each callback, and EventsOf filters that
 * list by receiver and kind. Nothing in this header empties the list, so a test that counts events
 * has to clear it first.
 */
#pragma once
// Small builders and a recording behaviour shared by the physics tests.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physicstest {

using namespace engine;

// Has a collider but no Rigidbody, so it is static until a test adds one. The size is in full edge
// lengths: 1 at z 4 spans 3.5 to 4.5.
inline GameObject* Box(const std::string& name, glm::vec3 position, glm::vec3 size) {
    auto* g = GameObject::Create(name);
    g->transform()->SetPosition(position);
    g->AddComponent<BoxCollider>()->size = size;
    return g;
}

// A static floor whose top face is at height TOP.
inline GameObject* Floor(float top = 0, float width = 20) {
    // The box is 1 thick, so its centre goes half a unit below the top.
    return Box("Floor", {0, top - 0.5f, 0}, {width, 1, width});
}

// The body is dynamic either way: without gravity it floats, but pushes still move it.
inline GameObject* Ball(const std::string& name, glm::vec3 position, float radius = 0.1f,
                        bool gravity = true) {
    auto* g = GameObject::Create(name);
    g->transform()->SetPosition(position);
    g->AddComponent<SphereCollider>()->radius = radius;
    g->AddComponent<Rigidbody>()->useGravity = gravity;
    return g;
}

// Keeps names instead of object pointers, so an event stays readable after its objects are gone.
struct Event {
    std::string what;  // "CollisionEnter", "TriggerExit", ...
    std::string self;  // the receiving object
    std::string other; // the other object (collision) or collider's object (trigger)
    // Empty for trigger events, whose two vectors below also stay zero.
    std::vector<ContactPoint> contacts;
    glm::vec3 relativeVelocity{0};
    glm::vec3 impulse{0};
};

// A static local of an inline function is a single list for all files that include this header,
// and it lasts from one test to the next.
inline std::vector<Event>& Events() {
    static std::vector<Event> events;
    return events;
}

// An empty kind matches all events of the receiver. The result is a copy, in recorded order.
inline std::vector<Event> EventsOf(const std::string& self, const std::string& what = "") {
    std::vector<Event> out;
    for (auto& e : Events())
        if (e.self == self && (what.empty() || e.what == what)) out.push_back(e);
    return out;
}

// Records every contact callback it receives, in order.
class Listener : public Behaviour {
public:
    void OnCollisionEnter(const Collision& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
    void OnTriggerEnter(Collider* c) override { Note("TriggerEnter", c); }
    void OnTriggerStay(Collider* c) override { Note("TriggerStay", c); }
    void OnTriggerExit(Collider* c) override { Note("TriggerExit", c); }

private:
    void Note(const char* what, const Collision& c) {
        Event e{what, gameObject()->name, c.gameObject ? c.gameObject->name : "?", c.contacts};
        e.relativeVelocity = c.relativeVelocity;
        e.impulse = c.impulse;
        Events().push_back(e);
    }
    void Note(const char* what, Collider* c) {
        Events().push_back({what, gameObject()->name, c ? c->gameObject()->name : "?", {}});
    }
};

inline float Near(float v) {
    return v;
}

} // namespace physicstest
