/*
 * Takes physics components from prefab JSON to live objects and back, and checks that bad property
 * values stop an instantiation. Load parses a text and equips the prefab with a resolver for its
 * mesh reference. The first test instantiates that prefab, reads the fields, writes the object to
 * JSON, clones it and lets it fall. The second feeds in one faulty component at a time and looks
 * for its JSON path in the engine's log.
 */
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/assets/MeshPrimitives.h"
#include "engine/core/Prefab.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using namespace physicstest;

namespace {

// A time bomb: a rigid body with a solid ball and a blast volume on a child.
const char* kBomb = R"({
  "name": "item_bomb", "tag": "bomb", "layer": 8,
  "components": [
    {"type": "Rigidbody", "mass": 2, "drag": 0.5, "angularDrag": 0.1, "useGravity": true,
     "isKinematic": false, "freezeRotation": true},
    {"type": "SphereCollider", "center": [0, 0.05, 0], "radius": 0.05, "friction": 0.3}
  ],
  "children": [
    {"name": "Blast", "components": [
      {"type": "SphereCollider", "isTrigger": true, "radius": 0.6},
      {"type": "BoxCollider", "enabled": false, "size": [1, 2, 3], "center": [0, 1, 0]},
      {"type": "CapsuleCollider", "enabled": false, "radius": 0.2, "height": 1, "direction": 2},
      {"type": "CylinderCollider", "enabled": false, "radius": 0.3, "height": 0.5},
      {"type": "MeshCollider", "enabled": false, "sharedMesh": {"asset": "Arena"},
       "convex": true}
    ]}
  ]
})";

// Parsing and asset lookup are separate steps: the resolver is set on the parsed prefab, so it is
// in place before Instantiate meets the sharedMesh reference. A parse failure is reported with its
// message and gives null, which callers must check.
std::shared_ptr<Prefab> Load(const char* text) {
    std::string error;
    auto prefab = Prefab::FromText("bomb", text, "bomb.json", &error);
    EXPECT_TRUE(prefab) << error;
    if (!prefab) return nullptr;
    auto arena = MeshPrimitives::Box();
    // The lambda holds its own shared pointer, so the mesh lives as long as the resolver does.
    // Names other than Arena resolve to null.
    prefab->resolver = [arena](const std::string& name, const std::string&) {
        return name == "Arena" ? std::static_pointer_cast<Asset>(arena) : nullptr;
    };
    return prefab;
}

} // namespace

TEST(PhysicsPrefab, ComponentsReadAndWriteTheirProperties) {
    TestEngine t(0.02);
    auto prefab = Load(kBomb);
    ASSERT_TRUE(prefab);
    GameObject* bomb = Instantiate(*prefab);
    ASSERT_NE(bomb, nullptr);
    auto* rb = bomb->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass, 2);
    EXPECT_FLOAT_EQ(rb->drag, 0.5f);
    EXPECT_FLOAT_EQ(rb->angularDrag, 0.1f);
    EXPECT_TRUE(rb->freezeRotation());
    auto* ball = bomb->GetComponent<SphereCollider>();
    EXPECT_EQ(ball->center, glm::vec3(0, 0.05f, 0));
    EXPECT_FLOAT_EQ(ball->radius, 0.05f);
    EXPECT_FLOAT_EQ(ball->friction, 0.3f);
    GameObject* blast = bomb->transform()->Find("Blast")->gameObject();
    auto* area = blast->GetComponent<SphereCollider>();
    EXPECT_TRUE(area->isTrigger);
    // The Blast child has no Rigidbody of its own, so its collider attaches to the one on its
    // parent.
    EXPECT_EQ(area->attachedRigidbody(), rb);
    auto* box = blast->GetComponent<BoxCollider>();
    // Disabled colliders are still created and found by GetComponent, with their properties read.
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(box->size, glm::vec3(1, 2, 3));
    EXPECT_EQ(blast->GetComponent<CapsuleCollider>()->direction, 2);
    EXPECT_FLOAT_EQ(blast->GetComponent<CylinderCollider>()->height, 0.5f);
    auto* mesh = blast->GetComponent<MeshCollider>();
    // Non-null only if the asset reference went through the resolver.
    ASSERT_TRUE(mesh->sharedMesh);
    EXPECT_TRUE(mesh->convex);

    // Writing gives back what was read.
    PrefabContext ctx;
    nlohmann::json written = WriteGameObject(*bomb, ctx);
    auto& comps = written["components"];
    // Without this flag the loop would pass silently when no Rigidbody entry is written.
    bool sawBody = false;
    for (auto& c : comps)
        if (c["type"] == "Rigidbody") {
            sawBody = true;
            EXPECT_EQ(c["mass"], 2.0);
            // The source text says freezeRotation, but the writer expresses it as the constraints
            // mask.
            EXPECT_EQ(c["constraints"], uint32_t(kFreezeRotation));
        }
    EXPECT_TRUE(sawBody);
    // This overload clones a live object, so the child and its trigger flag must come along too.
    GameObject* copy = Instantiate(bomb);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetComponent<Rigidbody>()->drag, 0.5f);
    EXPECT_TRUE(
        copy->transform()->Find("Blast")->gameObject()->GetComponent<SphereCollider>()->isTrigger);

    // The instance simulates: it falls, keeping its rotation.
    Floor(0);
    // The two bodies land 3 apart, so they do not disturb each other.
    bomb->transform()->SetPosition({0, 1, 0});
    copy->transform()->SetPosition({3, 1, 0});
    t.RunFor(1.5);
    // The ball's centre is 0.05 above the object's origin and its radius is 0.05, so the lowest
    // point is the origin itself and the object rests at y 0, not 0.05.
    EXPECT_NEAR(bomb->transform()->position().y, 0, 0.005f);
}

// These texts all parse into a prefab; the bad value is only met when Instantiate reads it into a
// component, which gives null and a log entry.
TEST(PhysicsPrefab, BadValuesAreRejectedWithTheirPlace) {
    TestEngine t;
    struct Case {
        const char* text;
        const char* expected;
    };
    // One fault per row. The path counts components from 0. A direction of 2 is accepted in the
    // bomb above, while 3 is refused here.
    const Case cases[] = {
        {R"({"components": [{"type": "Rigidbody", "mass": -1}]})", "/components/0/mass"},
        {R"({"components": [{"type": "Rigidbody", "constraints": 1}]})",
         "/components/0/constraints"},
        {R"({"components": [{"type": "SphereCollider", "radius": "big"}]})",
         "/components/0/radius"},
        {R"({"components": [{"type": "CapsuleCollider", "direction": 3}]})",
         "/components/0/direction"},
        {R"({"components": [{"type": "BoxCollider", "size": [1, 2]}]})", "/components/0/size"},
    };
    for (const Case& c : cases) {
        // An entry left from the previous case could otherwise satisfy the checks below.
        t.log().Clear();
        std::string error;
        auto prefab = Prefab::FromText("bad", c.text, "bad.json", &error);
        ASSERT_TRUE(prefab) << error;
        EXPECT_EQ(Instantiate(*prefab), nullptr) << c.text;
        // Must stop the test here, because back() on an empty list is undefined.
        ASSERT_FALSE(t.log().Entries().empty()) << c.text;
        // Only the last entry is searched, so a message logged after the error would break this
        // check.
        EXPECT_NE(t.log().Entries().back().text.find(c.expected), std::string::npos)
            << c.text << " -> " << t.log().Entries().back().text;
    }
}
