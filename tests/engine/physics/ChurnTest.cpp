/*
 * Stresses the physics world with random changes to objects while it simulates, from the test
 * between frames and from collision callbacks in the middle of a step. After 400 frames the
 * surviving solid balls are stripped of their disruptive behaviour, put back above the floor and
 * left to settle, which shows that the world still works. The test and the callbacks draw from one
 * random generator, so the order of callbacks also decides what happens next.
 */
#include <gtest/gtest.h>

#include <random>

#include "PhysicsTestSupport.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace physicstest;

namespace {

// Destroys or hides what it touches now and then, and moves itself.
class Rough : public Behaviour {
public:
    // Points to the generator owned by the test. It has to be set before the first step, as the
    // callbacks use it unchecked.
    std::mt19937* rng = nullptr;
    void OnCollisionEnter(const Collision& c) override { Act(c.gameObject.get()); }
    void OnCollisionStay(const Collision& c) override {
        // Stay is reported again and again while a contact lasts, so it acts only about once in 50
        // calls; otherwise few contacts would survive.
        if ((*rng)() % 50 == 0) Act(c.gameObject.get());
    }
    void OnTriggerEnter(Collider* other) override { Act(other->gameObject()); }
    void OnTriggerExit(Collider* other) override {
        // Queries the world from inside a callback, where it may be in the middle of changing.
        if ((*rng)() % 3 == 0) Physics::Raycast(transform()->position(), {0, -1, 0});
    }

private:
    void Act(GameObject* other) {
        // The floor is spared because the final check needs something to land on.
        if (!other || other->name == "Floor") return;
        // Values 4 and 5 fall to the default, so about a third of the calls change nothing.
        switch ((*rng)() % 6) {
        case 0:
            Destroy(other);
            break;
        case 1:
            other->SetActive(false);
            break;
        case 2:
            transform()->Translate({0.3f, 0, 0});
            break;
        case 3:
            if (auto* rb = GetComponent<Rigidbody>()) rb->AddForce({0, 2, 0}, ForceMode::Impulse);
            break;
        default:
            break;
        }
    }
};

} // namespace

class Churn : public ::testing::TestWithParam<unsigned> {};

TEST_P(Churn, ManyChangesWhileSimulatingKeepTheWorldConsistent) {
    std::mt19937 rng(GetParam());
    TestEngine t(0.05); // more than one step in most frames
    Floor(0, 12);
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    // Objects also vanish through callbacks and with their parents.
    std::vector<Ref<GameObject>> objects;
    auto pick = [&]() -> GameObject* {
        if (objects.empty()) return nullptr;
        return objects[rng() % objects.size()].get();
    };
    std::uniform_real_distribution<float> place(-4, 4);
    for (int frame = 0; frame < 400; ++frame) {
        int action = int(rng() % 14);
        GameObject* g = pick();
        switch (action) {
        case 0:
        case 1: {
            // Braces evaluate their elements from left to right, so the draws are taken in a fixed
            // order, which a seed needs to replay.
            auto* b = Ball("B", {place(rng), 0.5f + float(rng() % 3), place(rng)}, 0.1f);
            b->AddComponent<Rough>()->rng = &rng;
            if (rng() % 3 == 0) b->GetComponent<SphereCollider>()->isTrigger = true;
            objects.push_back(b);
            break;
        }
        case 2: {
            auto* parent = pick();
            auto* c = GameObject::Create("C", parent ? parent->transform() : nullptr);
            c->transform()->SetLocalPosition({0.1f, 0, 0});
            c->AddComponent<CapsuleCollider>()->height = 0.5f;
            objects.push_back(c);
            break;
        }
        case 3:
            if (g) Destroy(g);
            break;
        case 4:
            if (g) g->SetActive(!g->activeSelf());
            break;
        case 5:
            // Gives one of 0.5, 1, 1.5 or 2; a draw of 3 makes 0.5 + 3 * 0.5 = 2.
            if (g) g->transform()->SetLocalScale(glm::vec3(0.5f + float(rng() % 4) * 0.5f));
            break;
        case 6:
            if (g)
                if (auto* rb = g->GetComponent<Rigidbody>()) rb->isKinematic = !rb->isKinematic;
            break;
        case 7:
            if (g)
                if (auto* c = g->GetComponent<Collider>()) c->isTrigger = !c->isTrigger;
            break;
        case 8:
            if (g) {
                if (auto* rb = g->GetComponent<Rigidbody>())
                    Destroy(rb);
                else
                    g->AddComponent<Rigidbody>();
            }
            break;
        case 9:
            if (g) {
                auto* other = pick();
                // Hanging an object below itself or its own descendant would close a loop in the
                // hierarchy, so in that case it is moved to the root instead.
                if (other && other != g && !other->transform()->IsChildOf(g->transform())) {
                    g->transform()->SetParent(other->transform());
                } else {
                    g->transform()->SetParent(nullptr);
                }
            }
            break;
        case 10:
            if (g)
                if (auto* c = g->GetComponent<Collider>()) c->SetEnabled(!c->enabled());
            break;
        case 11:
            if (g) g->transform()->SetPosition({place(rng), 1, place(rng)});
            break;
        case 12:
            if (g) DestroyImmediate(g->GetComponent<SphereCollider>());
            break;
        default:
            Physics::OverlapSphere({place(rng), 0.5f, place(rng)}, 1);
            break;
        }
        t.Tick();
        // Done after each frame, so that pick starts the next one without objects already
        // destroyed.
        std::erase_if(objects, [](const Ref<GameObject>& r) { return !r; });
    }
    // Whatever is left still simulates sensibly: the solid bodies, put back above the floor,
    // come to rest on it.
    std::vector<Ref<GameObject>> solid;
    for (auto& r : objects) {
        GameObject* g = r.get();
        if (!g) continue;
        // Removed before the filters below, so that objects not checked cannot disturb the
        // settling balls either.
        if (auto* rough = g->GetComponent<Rough>()) DestroyImmediate(rough);
        // An inactive object does not simulate, and a child's position depends on its parent, so
        // neither has to come to rest on the floor.
        if (!g->activeInHierarchy() || g->transform()->parent()) continue;
        auto* rb = g->GetComponent<Rigidbody>();
        auto* c = g->GetComponent<SphereCollider>();
        if (!rb || !c || !c->enabled() || c->isTrigger) continue;
        rb->isKinematic = false;
        rb->SetVelocity(glm::vec3(0));
        g->transform()->SetPosition({place(rng), 1.5f, place(rng)});
        g->transform()->SetRotation(glm::quat(1, 0, 0, 0));
        solid.push_back(g);
    }
    // New balls prove that the world still accepts bodies, and they leave something to check if no
    // old one qualifies.
    for (int i = 0; i < 3; ++i)
        solid.push_back(Ball("Late", {place(rng), 1.5f, place(rng)}));
    t.RunFor(3);
    for (auto& g : solid) {
        ASSERT_TRUE(g);
        // The floor's top is at 0, so a centre below -0.05 means the ball fell through.
        EXPECT_GT(g->transform()->position().y, -0.05f) << g->GetInstanceID();
    }
}

// Each seed is a separate test with its own sequence of changes.
INSTANTIATE_TEST_SUITE_P(Seeds, Churn, ::testing::Values(1234u, 99u, 7u, 2024u));
