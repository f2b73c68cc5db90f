/*
 * Builds small bundles in memory with AssetBundleWriter, opens them again through
 * AssetBundle::LoadFromMemory and checks what comes back: lookups by name, path and type,
 * sub-assets, references into other bundles, unloading and error messages. The asset kinds, the
 * table factory and the component registered at file scope give the loader something simple to
 * build, and the entries in the two bundle builders refer to them by their registered names.
 * GameBundle depends on CommonBundle, so a test that instantiates its prefab or loads its scene
 * has to hold both. Loaded bundles are listed process-wide, so a test must not leave one behind
 * for the next.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleFormat.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// Holds references to assets, the way a sprite or clip field of a real component does.
struct AssetHolder : Behaviour {
    std::shared_ptr<TextAsset> text;
    std::shared_ptr<Asset> any;
    // Reads the fields under the keys that the JSON in GameBundle uses. The base class goes first
    // so that its own fields are handled as well. The two fields cover both spellings of a
    // reference: "text" gets a bare name, "any" an object with an "asset" key.
    void Serialize(PrefabArchive& ar) override {
        Behaviour::Serialize(ar);
        ar.Field("text", text);
        ar.Field("any", any);
    }
};
ENGINE_REGISTER_COMPONENT(AssetHolder, "AssetHolder");

// An atlas kind: the blob is a comma-separated list of sprite names, each a sub-asset.
struct Atlas : Asset {
    static constexpr const char* kKind = "TestAtlas";
    const char* kind() const override { return kKind; }
};
struct Piece : Asset {
    static constexpr const char* kKind = "TestPiece";
    const char* kind() const override { return kKind; }
};
// Builds the atlas as the main asset and one Piece per name in the blob. An empty blob still gives
// one piece with an empty name, because the loop condition also holds when start equals the size;
// a trailing comma adds an empty piece in the same way.
ENGINE_REGISTER_ASSET_KIND(Atlas::kKind, [](const AssetSource& src, std::string*) {
    LoadedAsset out{std::make_shared<Atlas>(), {}};
    std::string list(src.bytes);
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        auto piece = std::make_shared<Piece>();
        // For "ok,cancel" the first comma is at 2, so this takes 2 characters from 0, "ok"; then
        // start is 3, no comma follows, and the rest, "cancel", is taken.
        piece->name =
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        out.subAssets.push_back(piece);
        // The loop has to end here after the last name: npos + 1 wraps to 0 and would start the
        // list over for ever.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
});

// Reports the DataTable kind although it derives from Asset directly, so a table is asked for as
// Scores and not as DataTable.
struct Scores : Asset {
    const char* kind() const override { return DataTable::kKind; }
    std::string source;
};
// Makes a Scores from any text holding "<Root", which accepts a root with attributes or a
// self-closing one. On other text it fills in the error and returns null, which the "Table" entry
// of the broken bundle relies on. The name is left unset, yet the tests expect the loaded asset to
// have its entry's name.
ENGINE_REGISTER_TABLE_TYPE("Scores",
                           [](const std::string& name, const std::string& xml,
                              std::string* error) -> std::shared_ptr<Asset> {
                               if (xml.find("<Root") == std::string::npos) {
                                   *error = "no Root element";
                                   return nullptr;
                               }
                               auto s = std::make_shared<Scores>();
                               s->source = xml;
                               return s;
                           });

// The "subAssets" list repeats the names in the Icons blob, in the same order. Keep the two in
// step, since the loader makes its pieces from the blob alone.
std::string CommonBundle() {
    AssetBundleWriter w("common/text");
    w.Add("Greeting", "text/Greeting.txt", "TextAsset", "hello");
    w.Add("Icons", "text/Icons.atlas", Atlas::kKind, "ok,cancel",
          {{"subAssets", {"ok", "cancel"}}});
    return w.Finish();
}

// The dependency is given as the file "common/text.zyph", the origin the tests load that bundle
// under, not as its name "common/text". The prefab says "greeting" in lower case so that
// references are also tested for ignoring case.
std::string GameBundle() {
    AssetBundleWriter w("game/prefab");
    w.AddDependency("common/text.zyph");
    w.Add("Sign", "prefab/ui/Sign.prefab.json", "Prefab",
          R"({"name": "Sign", "components": [{"type": "AssetHolder", "text": "greeting",
              "any": {"asset": "cancel"}}]})");
    w.Add("Notes", "prefab/Notes.txt", "TextAsset", "a note");
    w.Add("main.lua", "prefab/lua/main.lua.txt", "TextAsset", "return 1");
    w.Add("Arena", "prefab/scenes/Arena.scene.json", "Scene",
          R"({"name": "Arena", "objects": [{"name": "Floor",
              "components": [{"type": "AssetHolder", "text": "Greeting"}]}]})");
    // No "type" is given here, and the tests still expect the factory registered as "Scores",
    // which is also the entry's name. The next entry names a type that has no factory.
    w.Add("Scores", "prefab/Scores.xml", "DataTable", "<Root><Row/></Root>");
    w.Add("Unknown", "prefab/Unknown.xml", "DataTable", "<Root/>", {{"type", "NoSuchTable"}});
    return w.Finish();
}

// Uses EXPECT because the ASSERT macros need a function returning void. A failed load is reported
// here and comes back as null, so callers that go on to use the bundle assert on it themselves.
std::shared_ptr<AssetBundle> Load(const std::string& bytes, const std::string& origin) {
    std::string error;
    auto b = AssetBundle::LoadFromMemory(bytes, origin, &error);
    EXPECT_TRUE(b) << error;
    return b;
}

} // namespace

TEST(AssetBundle, FindsAssetsByNamePathAndAnyLetterCase) {
    TestEngine t;
    auto b = Load(GameBundle(), "game/prefab.zyph");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name(), "game/prefab");
    EXPECT_EQ(b->dependencies(), std::vector<std::string>{"common/text.zyph"});
    struct Case {
        const char* name;
        const char* expectText; // nullptr: no TextAsset of that name
    };
    // A name may be the entry's name or its path, with or without the last extension:
    // "prefab/lua/main.lua" finds main.lua.txt. "Sign" exists but is a Prefab, so asking for it as
    // a TextAsset gives null just as an absent name does.
    for (const Case& c : std::vector<Case>{{"Notes", "a note"},
                                           {"notes", "a note"},
                                           {"NOTES", "a note"},
                                           {"prefab/notes.txt", "a note"},
                                           {"prefab/notes", "a note"},
                                           {"main.lua", "return 1"},
                                           {"prefab/lua/main.lua", "return 1"},
                                           {"Sign", nullptr},
                                           {"nothing", nullptr}}) {
        auto text = b->LoadAsset<TextAsset>(c.name);
        if (c.expectText) {
            ASSERT_TRUE(text) << c.name;
            EXPECT_EQ(text->text, c.expectText) << c.name;
        } else {
            EXPECT_FALSE(text) << c.name;
        }
    }
    // Each asset is built once and served from the bundle afterwards.
    EXPECT_EQ(b->LoadAsset<TextAsset>("Notes"), b->LoadAsset<TextAsset>("notes"));
    EXPECT_TRUE(b->LoadAsset<Prefab>("prefab/ui/sign.prefab"));
    // Notes and main.lua are the two. Scenes, prefabs and tables are not TextAssets, and Greeting
    // belongs to the other bundle.
    EXPECT_EQ(b->LoadAllAssets<TextAsset>().size(), 2u);
    EXPECT_TRUE(b->Contains("ARENA"));
    // Paths come back with the letter case they were written in, although lookups ignore case.
    EXPECT_EQ(b->GetAllScenePaths(), std::vector<std::string>{"prefab/scenes/Arena.scene.json"});
}

TEST(AssetBundle, RefusesDamagedFilesNamingThem) {
    std::string good = CommonBundle();
    // Wraps a hand-written index in a well-formed bundle, so that the load fails on the index and
    // not earlier on the header or checksum.
    auto withIndex = [](const std::string& index, const std::string& blobs) {
        return bundle_format::Assemble(index, blobs);
    };
    // Changes one bit of the last byte. The length still agrees with the header, so only the
    // checksum can notice.
    std::string flipped = good;
    flipped.back() ^= 0x20;
    // Byte 4 comes right after the four letters of the magic; a 9 there is expected to be read as
    // version 9.
    std::string badVersion = good;
    badVersion[4] = 9;
    struct Case {
        const char* label;
        std::string bytes;
        const char* reason;
    };
    // Each entry is damaged in one way, so its reason shows which check caught it. "past end" asks
    // for bytes 2 to 7 of a 4-byte blob. "huge offset" is 2^64 - 1: adding the size 2 in 64 bits
    // wraps to 1, which a plain offset + size comparison would let through. "same path" uses "a"
    // and "A", which are the same to a lookup that ignores case.
    std::vector<Case> cases{
        {"empty", "", "too short for a header"},
        {"short", good.substr(0, 20), "too short for a header"},
        {"magic", "ZIPH" + good.substr(4), "wrong magic"},
        {"truncated", good.substr(0, good.size() - 1), "truncated"},
        {"longer", good + "x", "damaged: the header says"},
        {"version", badVersion, "unsupported bundle format version 9"},
        {"checksum", flipped, "checksum mismatch"},
        {"past end",
         withIndex(R"({"name":"x","assets":[{"name":"a","kind":"TextAsset","offset":2,"size":5}]})",
                   "abcd"),
         "index entry asset 'a' points past the end of the data"},
        {"huge offset",
         withIndex(R"({"name":"x","assets":[{"name":"a","kind":"TextAsset",
                     "offset":18446744073709551615,"size":2}]})",
                   "abcd"),
         "points past the end of the data"},
        {"json", withIndex("{\"name\": ", ""), "malformed index"},
        {"no name", withIndex(R"({"assets": []})", ""), "\"name\" must be a non-empty string"},
        {"no kind", withIndex(R"({"name":"x","assets":[{"name":"a","offset":0,"size":0}]})", ""),
         "needs a \"kind\""},
        {"same path",
         withIndex(R"({"name":"x","assets":[{"name":"a","kind":"TextAsset","offset":0,"size":0},
                     {"name":"A","kind":"TextAsset","offset":0,"size":0}]})",
                   ""),
         "two assets have the path"},
    };
    for (auto& c : cases) {
        // A new capture for each case, so a message logged by an earlier one cannot satisfy the
        // check.
        LogCapture log;
        std::string error;
        auto b =
            AssetBundle::LoadFromMemory(c.bytes, std::string("bad/") + c.label + ".zyph", &error);
        EXPECT_FALSE(b) << c.label;
        // rfind with position 0 matches only at the start, so this checks that the message begins
        // with the origin.
        EXPECT_EQ(error.rfind(std::string("bad/") + c.label + ".zyph: ", 0), 0u)
            << c.label << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.label << ": " << error;
        EXPECT_TRUE(log.Contains(LogLevel::Error, error)) << c.label;
    }
    // A refused bundle must not stay in the list of loaded ones. This also needs every earlier
    // test in the process to have let go of its bundles.
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST(AssetBundle, SubAssetsAreFoundThroughTheirEntry) {
    auto b = Load(CommonBundle(), "common/text.zyph");
    ASSERT_TRUE(b);
    auto all = b->LoadAssetWithSubAssets<Asset>("icons");
    // The atlas itself comes first, then its two pieces in blob order; asking for Piece below
    // leaves the atlas out.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->kind(), std::string(Atlas::kKind));
    auto pieces = b->LoadAssetWithSubAssets<Piece>("Icons");
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->name, "ok");
    EXPECT_EQ(pieces[1]->name, "cancel");
    // Compares pointers: a sub-asset found by its own name is the same object as the one listed
    // under its entry.
    EXPECT_EQ(b->LoadAsset<Piece>("Cancel"), pieces[1]);
    EXPECT_EQ(b->LoadAllAssets<Piece>().size(), 2u);
    EXPECT_TRUE(b->LoadAssetWithSubAssets<Piece>("ok").empty()); // a sub-asset has no subs
}

// Both bundles stay in local variables for the whole test, because references are looked up when
// the prefab is instantiated or the scene is loaded, not when the bundle is opened.
TEST(AssetBundle, PrefabsAndScenesResolveAssetsThroughDependencies) {
    TestEngine t;
    auto common = Load(CommonBundle(), "common/text.zyph");
    auto game = Load(GameBundle(), "game/prefab.zyph");
    ASSERT_TRUE(common && game);
    auto sign = game->LoadAsset<Prefab>("Sign");
    ASSERT_TRUE(sign);
    GameObject* go = Instantiate(*sign);
    ASSERT_NE(go, nullptr);
    auto* holder = go->GetComponent<AssetHolder>();
    ASSERT_NE(holder, nullptr);
    // The same object, not an equal copy: the reference shares what the dependency's bundle
    // serves.
    EXPECT_EQ(holder->text, common->LoadAsset<TextAsset>("Greeting"));
    ASSERT_TRUE(holder->any);
    EXPECT_EQ(holder->any->name, "cancel");

    // Opening the bundle is enough to make its scenes known by name; the unload at the end takes
    // them away again.
    ASSERT_TRUE(SceneManager::HasScene("Arena"));
    auto op = SceneManager::LoadSceneAsync("arena");
    t.RunFrames(2);
    ASSERT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed) << op->error;
    GameObject* floor = GameObject::Find("Floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->GetComponent<AssetHolder>()->text->text, "hello");

    game->Unload(true);
    EXPECT_FALSE(SceneManager::HasScene("Arena"));
}

// Loading the prefab still succeeds without common/text.zyph. Only Instantiate fails, returning
// null and logging the name as the prefab spells it.
TEST(AssetBundle, MissingDependencyFailsTheInstantiateWithTheAssetName) {
    TestEngine t;
    auto game = Load(GameBundle(), "game/prefab.zyph");
    ASSERT_TRUE(game);
    auto sign = game->LoadAsset<Prefab>("Sign");
    ASSERT_TRUE(sign);
    EXPECT_EQ(Instantiate(*sign), nullptr);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "asset 'greeting' not found"));
}

// The argument of Unload says whether to keep the loaded objects: after true the text is still
// readable, after false the objects are emptied. Either way the shared pointers held here stay
// valid.
TEST(AssetBundle, UnloadKeepsOrReleasesLoadedObjects) {
    TestEngine t;
    {
        auto b = Load(GameBundle(), "game/prefab.zyph");
        auto notes = b->LoadAsset<TextAsset>("Notes");
        b->Unload(true);
        EXPECT_FALSE(b->loaded());
        EXPECT_EQ(notes->text, "a note");
        // The bundle object outlives its unload, but lookups in it find nothing, even for an asset
        // that was loaded before.
        EXPECT_FALSE(b->LoadAsset<TextAsset>("Notes"));
        EXPECT_FALSE(AssetBundle::FindLoaded("game/prefab.zyph"));
    }
    {
        auto b = Load(GameBundle(), "game/prefab.zyph"); // loadable again after the unload
        auto notes = b->LoadAsset<TextAsset>("Notes");
        auto sign = b->LoadAsset<Prefab>("Sign");
        b->Unload(false);
        EXPECT_EQ(notes->text, "");
        EXPECT_TRUE(sign->data.is_null());
    }
}

// ReleaseAsset empties the object in place, so the bundle must not serve it again and has to build
// a new one. Holding on to first also keeps its address from being reused, which makes the pointer
// comparison meaningful.
TEST(AssetBundle, ReleasedAssetsAreReadAgainOnTheNextLoad) {
    auto b = Load(GameBundle(), "game/prefab.zyph");
    auto first = b->LoadAsset<TextAsset>("Notes");
    ReleaseAsset(first);
    EXPECT_EQ(first->text, "");
    auto second = b->LoadAsset<TextAsset>("Notes");
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->text, "a note");
}

TEST(AssetBundle, TablesLoadThroughTheFactoryOfTheirType) {
    LogCapture log;
    auto b = Load(GameBundle(), "game/prefab.zyph");
    auto scores = b->LoadAsset<Scores>("Scores");
    ASSERT_TRUE(scores);
    EXPECT_EQ(scores->name, "Scores");
    EXPECT_EQ(scores->source, "<Root><Row/></Root>");
    // A type without a factory falls back to a plain DataTable that keeps the type name and the
    // raw XML, with a warning and not an error.
    auto plain = b->LoadAsset<DataTable>("Unknown");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->tableType, "NoSuchTable");
    EXPECT_EQ(plain->xml, "<Root/>");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no factory for the table type 'NoSuchTable'"));
}

// Three ways for an asset to fail: malformed JSON, a kind nobody registered, and a factory that
// refuses its input. The bundle itself opens, since its blobs are not parsed until an asset is
// asked for.
TEST(AssetBundle, BadAssetsAndUnknownKindsAreReportedNotFatal) {
    AssetBundleWriter w("game/broken");
    w.Add("Bad", "broken/Bad.prefab.json", "Prefab", "{\"name\": ");
    w.Add("Odd", "broken/Odd.bin", "NoSuchKind", "x");
    w.Add("Table", "broken/Table.xml", "DataTable", "not xml", {{"type", "Scores"}});
    LogCapture log;
    auto b = Load(w.Finish(), "game/broken.zyph");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->LoadAsset<Prefab>("Bad"));
    EXPECT_FALSE(b->LoadAsset("Odd"));
    EXPECT_FALSE(b->LoadAsset("Table"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "game/broken.zyph:broken/Bad.prefab.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no loader for the asset kind 'NoSuchKind'"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no Root element"));
    // Loading everything skips the assets that fail, so here nothing is left.
    EXPECT_TRUE(b->LoadAllAssets<Asset>().empty());
}

// The name stored inside the bytes identifies a bundle, so the copy is refused although its origin
// differs. FindLoaded goes by origin, ignoring case, and must still return the first one.
TEST(AssetBundle, ASecondCopyOfALoadedBundleIsRefused) {
    auto first = Load(CommonBundle(), "common/text.zyph");
    std::string error;
    auto second = AssetBundle::LoadFromMemory(CommonBundle(), "copy/text.zyph", &error);
    EXPECT_FALSE(second);
    EXPECT_NE(error.find("'common/text' is already loaded from common/text.zyph"),
              std::string::npos)
        << error;
    EXPECT_EQ(AssetBundle::FindLoaded("Common/Text.zyph"), first);
}

// The bytes may depend only on what was added, so nothing that varies between runs, such as a
// time, can go into the format.
TEST(AssetBundleWriter, SameInputGivesTheSameBytes) {
    EXPECT_EQ(GameBundle(), GameBundle());
    EXPECT_NE(GameBundle(), CommonBundle());
}
