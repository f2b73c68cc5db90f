/*
 * Checks how mesh renderers are built from prefab JSON and written back, how they share or clone
 * materials, and how they enter and leave the render registry. The prefab tests go through one
 * helper that parses the text, builds the object and attaches it, or hands back the error. Each
 * test makes its engine first, since objects are then created or attached in it.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefab.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {
// Gives nullptr on a prefab error and, if a string was passed, fills it with the place in the JSON
// and the message, joined by a colon. Text that is not valid JSON throws a different exception,
// which passes through to the test.
GameObject* Build(const char* text, std::string* error = nullptr) {
    PrefabContext ctx;
    try {
        auto tree = BuildGameObject(nlohmann::json::parse(text), ctx, "");
        return AttachGameObject(std::move(tree), nullptr, false);
    } catch (const PrefabError& e) {
        if (error) *error = e.pointer + ": " + e.what();
        return nullptr;
    }
}
} // namespace

TEST(MeshRenderer, PrefabBuildsPrimitiveWithInlineMaterial) {
    TestEngine t;
    auto* go = Build(R"({"name": "Top", "components": [
        {"type": "MeshFilter", "primitive": "Cone"},
        {"type": "MeshRenderer", "castShadows": false,
         "material": {"name": "Gold", "color": "#FFB627", "emission": [0.1, 0.2, 0.3, 1],
                      "unlit": true, "blend": 1}}]})");
    ASSERT_TRUE(go);
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r && r->mesh());
    // Comparing addresses shows that the renderer uses the one shared cone and not an equal copy.
    EXPECT_EQ(r->mesh(), MeshPrimitives::Shared(PrimitiveType::Cone).get());
    EXPECT_FALSE(r->castShadows);
    const Material& m = r->drawMaterial();
    EXPECT_EQ(m.name, "Gold");
    EXPECT_EQ(m.color, Color::FromBytes(0xFF, 0xB6, 0x27));
    EXPECT_EQ(m.emission, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_TRUE(m.unlit);
    EXPECT_EQ(m.blend, BlendMode::Transparent);

    // Written back and read again: the same look.
    PrefabContext ctx;
    auto json = WriteGameObject(*go, ctx);
    EXPECT_EQ(json["components"][0]["primitive"], "Cone");
    PrefabContext readCtx;
    // The copy is read without being attached, so the values must be there as soon as it is built.
    auto copy = BuildGameObject(json, readCtx, "");
    auto* r2 = copy->GetComponent<MeshRenderer>();
    EXPECT_EQ(r2->drawMaterial().color, m.color);
    EXPECT_TRUE(r2->drawMaterial().unlit);
    EXPECT_EQ(r2->mesh(), r->mesh());
}

TEST(MeshRenderer, UnknownPrimitiveIsAPrefabError) {
    TestEngine t;
    std::string error;
    EXPECT_EQ(
        Build(R"({"components": [{"type": "MeshFilter", "primitive": "Dodecahedron"}]})", &error),
        nullptr);
    // The path leads to the field at fault: the first component's primitive.
    EXPECT_EQ(error, "/components/0/primitive: unknown primitive 'Dodecahedron'");
}

TEST(MeshRenderer, OwnMaterialIsClonedOnceAndClonesShareTheOriginal) {
    TestEngine t;
    auto shared = std::make_shared<Material>(Color::red());
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->sharedMaterial = b->sharedMaterial = shared;
    // Asking for the own material clones the shared one for this renderer, so the green must not
    // reach b.
    a->material().color = Color::green();
    EXPECT_EQ(b->drawMaterial().color, Color::red());
    // A second call must give the same clone; a new one each time would lose the colour just set.
    EXPECT_EQ(&a->material(), &a->material());
    EXPECT_EQ(a->drawMaterial().color, Color::green());

    // The copy is taken from b, which never asked for its own material, so it must point at the
    // same shared one.
    auto* copy = Instantiate(b->gameObject());
    EXPECT_EQ(copy->GetComponent<MeshRenderer>()->sharedMaterial, shared);
}

TEST(MeshRenderer, RegistryFollowsEnableState) {
    TestEngine t;
    auto* go = GameObject::Create("Lit");
    auto* r = go->AddComponent<MeshRenderer>();
    auto* l = go->AddComponent<Light>();
    auto has = [&] {
        auto& list = RenderRegistry::meshRenderers();
        return std::find(list.begin(), list.end(), r) != list.end();
    };
    EXPECT_TRUE(has());
    EXPECT_EQ(Light::main(), l);
    r->SetEnabled(false);
    EXPECT_FALSE(has());
    // Enabled again first, so that the next absence is due to the inactive object alone.
    r->SetEnabled(true);
    // Switching off the object takes out the light as well, while disabling the renderer affected
    // just that component.
    go->SetActive(false);
    EXPECT_FALSE(has());
    EXPECT_EQ(Light::main(), nullptr);
    go->SetActive(true);
    EXPECT_TRUE(has());
    Destroy(go);
    // The lists are checked after a tick that follows the destroy call.
    t.Tick();
    EXPECT_TRUE(RenderRegistry::meshRenderers().empty());
    EXPECT_TRUE(RenderRegistry::lights().empty());
}
