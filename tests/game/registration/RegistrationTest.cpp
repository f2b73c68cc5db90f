// Types are registered by the libraries' registration functions and by nothing else: before
// game::RegisterGameTypes runs the registries are empty, after it (and the samples' function,
// as the tuoluo executable calls them) every type that the shipped prefabs and scenes name is
// found. This executable deliberately registers nothing before main.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetKinds.h"
#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "game/RegisterGameTypes.h"
#include "ormek/ModuleRegistry.h"
#include "ormek/data/TableTypeRegistry.h"
#include "samples/actors/RegisterActorSampleTypes.h"

namespace fs = std::filesystem;
using engine::ComponentRegistry;

namespace {

// Adds nothing to Behaviour. Its only use is to take over the name "Text" in
// ASecondCallRegistersNothingAgain, where a dynamic_cast tells it from whatever the game
// registered under that name.
struct Stand : engine::Behaviour {};

// Reads in binary mode because bundles go through here as well as JSON, and their bytes must
// arrive unchanged. A file that cannot be opened gives an empty string and no error, so the
// failure only shows in the caller's parse or bundle load.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every "type" a prefab or scene node names for its transform or components, with where.
void CollectTypes(const nlohmann::json& node, const std::string& where,
                  std::set<std::pair<std::string, std::string>>& out) {
    if (node.is_object()) {
        // A node holds one transform object but an array of components, hence the two branches. A
        // type that is absent or not a string is skipped without a failure.
        if (auto t = node.find("transform"); t != node.end() && t->is_object())
            if (auto type = t->find("type"); type != t->end() && type->is_string())
                out.insert({type->get<std::string>(), where});
        // The contains call has to come before c["type"], since c is const and indexing a const
        // json object with a missing key is undefined.
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
            for (const auto& c : *comps)
                if (c.is_object() && c.contains("type") && c["type"].is_string())
                    out.insert({c["type"].get<std::string>(), where});
    }
    // Descends into every value and not just a list of children, so nested nodes are found under
    // whatever key they sit. The set drops repeats within one place, but a type named in two files
    // stays as two pairs, which lets the final check report both.
    if (node.is_object() || node.is_array())
        for (const auto& child : node)
            CollectTypes(child, where, out);
}

} // namespace

// Holds only while no test has called RegisterGameTypes in this process, as nothing here takes a
// registration back. The tests that need empty registries therefore stand first and rely on
// running in the order they are written; shuffling them would break these checks.
TEST(Registration, NothingIsRegisteredBeforeTheCall) {
    EXPECT_TRUE(ComponentRegistry::Empty());
    EXPECT_FALSE(ComponentRegistry::Has("Transform"));
    EXPECT_FALSE(ComponentRegistry::Has("TuoLuoItem"));
    EXPECT_TRUE(ormek::ModuleRegistry::Names().empty());
    EXPECT_FALSE(ormek::IsTableTypeRegistered("TuoluoDatas"));
    EXPECT_EQ(engine::AssetKinds::Find("Prefab"), nullptr);
}

// Reading the prefab's text succeeds although "Camera" is unknown, because the type name is only
// looked up when BuildGameObject makes the object. The error is thus expected from the build and
// not from the read.
TEST(Registration, WithoutTheCallAPrefabReadSaysTheRegistrationIsMissing) {
    std::string error;
    auto prefab = engine::Prefab::FromText(
        "Cam", R"({"name": "Cam", "components": [{"type": "Camera"}]})", "cam.json", &error);
    ASSERT_NE(prefab, nullptr) << error;
    engine::PrefabContext ctx;
    try {
        engine::BuildGameObject(prefab->data, ctx, "");
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and gtest reports it as a failure.
        FAIL() << "a prefab built with nothing registered";
    } catch (const engine::PrefabError& e) {
        // The pointer is a path into the prefab's JSON: key "components", element 0, key "type",
        // which is where "Camera" stands in the text above.
        EXPECT_EQ(e.pointer, "/components/0/type");
        EXPECT_NE(std::string(e.what()).find("unknown component type 'Camera' (no component type "
                                             "is registered"),
                  std::string::npos)
            << e.what();
    }
}

// Unlike the prefab build, a module lookup does not throw: it returns null and logs the reason.
// The capture must therefore exist before Create is called.
TEST(Registration, WithoutTheCallStartingAModuleByNameSaysTheRegistrationIsMissing) {
    engine::LogCapture log;
    EXPECT_EQ(ormek::ModuleRegistry::Create("ormek.TimerModule"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "no module class is registered (looking for ormek.TimerModule): the "
                             "program has not called ormek::RegisterFrameworkTypes"));
}

// Uses a bundle from the build tree, so the resources must have been built before this runs.
// Opening the bundle and listing its entries works without registrations; only LoadAsset needs a
// loader for the entry's kind.
TEST(Registration, WithoutTheCallABundleSaysTheRegistrationIsMissing) {
    const fs::path file = fs::path(TUOLUO_BINARY_DIR) / "resbuild/commonmodule/prefab.zyph";
    std::string error;
    auto bundle = engine::AssetBundle::LoadFromMemory(ReadFile(file), file.string(), &error);
    ASSERT_NE(bundle, nullptr) << error;
    // Guards the entries()[0] below, which would be out of range in an empty bundle.
    ASSERT_FALSE(bundle->entries().empty());
    engine::LogCapture log;
    // The expected message names the kind 'Prefab', so this relies on the bundle's first entry
    // being a prefab.
    EXPECT_EQ(bundle->LoadAsset<engine::Prefab>(bundle->entries()[0].name), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "no loader for the asset kind 'Prefab' (no asset kind is registered"));
}

// One call has to fill all four registries: components, modules, table types and asset kinds. The
// checks are EXPECTs that print the name, so a single run lists every missing type and not just
// the first. From here on the registries stay filled for the rest of the process.
TEST(Registration, TheGameFunctionRegistersEveryLayerBelowIt) {
    game::RegisterGameTypes();
    for (const char* type : {"Transform",
                             "Camera",
                             "RectTransform",
                             "Canvas",
                             "Image",
                             "Text",
                             "Button",
                             "MeshRenderer",
                             "ParticleSystem",
                             "Rigidbody",
                             "SphereCollider",
                             "AudioSource",
                             "Manager_ManagerModel",
                             "UGUIEventListener",
                             "CircleImage",
                             "Language",
                             "main",
                             "TuoLuoItem",
                             "AI",
                             "PlayerInput",
                             "Item_Bomb"})
        EXPECT_TRUE(ComponentRegistry::Has(type)) << type;
    for (const char* module : {"ormek.TimerModule", "ormek.ViewManagerModule",
                               "ormek.LuaServiceModule", "ormek.FirebaseModule", "TuoluoModule"})
        EXPECT_TRUE(ormek::ModuleRegistry::Has(module)) << module;
    for (const char* table : {"LanguageTable", "SceneTableDataBase", "TuoluoDatas", "AIDatas"})
        EXPECT_TRUE(ormek::IsTableTypeRegistered(table)) << table;
    for (const char* kind : {"Prefab", "Scene", "TextAsset", "DataTable", "AudioClip", "Texture2D",
                             "SpriteLibrary", "Font"})
        EXPECT_NE(engine::AssetKinds::Find(kind), nullptr) << kind;
}

TEST(Registration, ASecondCallRegistersNothingAgain) {
    // Called here too, so the test also works when it is run alone through a filter.
    game::RegisterGameTypes();
    // Whatever replaced a name after the first call stays: the second call does no work.
    ComponentRegistry::Register<Stand>("Text");
    // If this call registered again, "Text" would go back to the game's own class and the cast
    // below would give null.
    game::RegisterGameTypes();
    auto made = ComponentRegistry::Create("Text");
    EXPECT_NE(dynamic_cast<Stand*>(made.get()), nullptr);
}

// Works in two passes: first it gathers type names with the place that uses them, from the boot
// scene and every built bundle, then it looks each one up. Gathering first means one missing type
// does not hide the others.
TEST(Registration, EveryComponentTheShippedContentNamesIsFound) {
    game::RegisterGameTypes();
    // The samples' types come from a function of their own, and the built bundles hold sample
    // prefabs too. Without this call, names such as "SampleHud" would be reported as missing.
    sample::RegisterActorSampleTypes();
    engine::TestEngine t;
    std::set<std::pair<std::string, std::string>> types;
    const fs::path boot = fs::path(TUOLUO_SOURCE_DIR) / "content/App/Boot.scene.json";
    CollectTypes(nlohmann::json::parse(ReadFile(boot)), boot.string(), types);
    size_t prefabs = 0;
    for (const auto& file :
         fs::recursive_directory_iterator(fs::path(TUOLUO_BINARY_DIR) / "resbuild")) {
        if (file.path().extension() != ".zyph") continue;
        std::string error;
        auto bundle = engine::AssetBundle::LoadFromMemory(ReadFile(file.path()),
                                                          file.path().string(), &error);
        ASSERT_NE(bundle, nullptr) << error;
        for (const auto& entry : bundle->entries()) {
            // Joins bundle file and entry path, so a failed lookup names the exact asset to open.
            std::string where = file.path().string() + ":" + entry.path;
            // Only prefabs and scenes name components; entries of other kinds are passed over
            // without being loaded.
            if (entry.kind == engine::Prefab::kKind) {
                auto prefab = bundle->LoadAsset<engine::Prefab>(entry.name);
                ASSERT_NE(prefab, nullptr) << where;
                CollectTypes(prefab->data, where, types);
                // Counted so that an empty or partly built resource folder fails the test. Without
                // the count, a loop that found no bundles would check almost nothing and still
                // pass.
                ++prefabs;
            } else if (entry.kind == engine::SceneAsset::kKind) {
                // A loaded prefab offers parsed data, but a scene asset offers text, so it is
                // parsed here first.
                auto scene = bundle->LoadAsset<engine::SceneAsset>(entry.name);
                ASSERT_NE(scene, nullptr) << where;
                CollectTypes(nlohmann::json::parse(scene->text), where, types);
            }
        }
        // Comes after the last use of the bundle's assets. The set holds its own copies of the
        // strings, so the names outlive the unload.
        bundle->Unload(true);
    }
    // The game's arenas, effects and views and the samples' objects are prefabs: dozens.
    EXPECT_GT(prefabs, 20u);
    // The pairs are keyed by type and place together, so a plain set of names is needed to ask
    // whether a type was seen at all. The three lookups at the end show that the gathering really
    // reached the content, not just that nothing was missing.
    std::set<std::string> names;
    for (const auto& [type, where] : types) {
        names.insert(type);
        EXPECT_TRUE(ComponentRegistry::Has(type)) << type << " named in " << where;
    }
    EXPECT_TRUE(names.count("main")) << "the boot scene's entry component";
    EXPECT_TRUE(names.count("ButtonScale")) << "the framework's button behaviour";
    EXPECT_TRUE(names.count("SampleHud")) << "the actors sample's HUD";
}
