/*
 * Builds game objects from JSON text and checks the outcome, for prefabs, clones of live objects
 * and whole scenes. Probe carries values and references through Serialize, Recorder logs its
 * callbacks to the shared Calls list, and Seeker records what it could find during Awake. Their
 * registrations must be in place before any text naming them as a "type" is built. Asynchronous
 * loads move forward only as the tests tick the engine. The failure tests check the reported
 * message and also that the active scene was left as it was.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "CoreTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/testing/TestEngine.h"

using namespace engine;
using coretest::Calls;
using coretest::Recorder;

namespace {

// A component with one field of each kind the prefab form carries.
struct Probe : Behaviour {
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    glm::vec3 offset{0};
    Color tint = Color::white();
    std::vector<int> list;
    Ref<GameObject> target;
    Ref<Probe> peer;
    // The same calls serve both directions: Instantiate fills the fields from the text,
    // WriteGameObject writes them out. A field left out here would be lost in a clone, and the
    // keys must match those used in the JSON.
    void Serialize(PrefabArchive& ar) override {
        Behaviour::Serialize(ar);
        ar.Field("count", count);
        ar.Field("speed", speed);
        ar.Field("label", label);
        ar.Field("flag", flag);
        ar.Field("offset", offset);
        ar.Field("tint", tint);
        ar.Field("list", list);
        ar.Field("target", target);
        ar.Field("peer", peer);
    }
};
ENGINE_REGISTER_COMPONENT(Probe, "Probe");
ENGINE_REGISTER_COMPONENT(Recorder, "Recorder");

// Looks in its Awake for an object named WANTED.
struct Seeker : Behaviour {
    std::string wanted;
    bool found = false;
    // The lookup happens once, inside Awake, so found tells whether the other object already
    // existed at that moment.
    void Awake() override { found = GameObject::Find(wanted) != nullptr; }
    void Serialize(PrefabArchive& ar) override { ar.Field("wanted", wanted); }
};
ENGINE_REGISTER_COMPONENT(Seeker, "Seeker");

// Reference paths start below the prefab's root, so "Body/Icon" is a grandchild of Panel. Slot 1
// on Body resolves to its Probe, the one component listed there.
const char* kPanel = R"({
  "name": "Panel", "layer": "UI", "tag": "Respawn",
  "transform": {"localPosition": [1, 2, 3], "localScale": [2, 2, 2]},
  "components": [{"type": "Probe", "count": 7, "speed": 1.5, "label": "hi", "flag": true,
                  "offset": [0, 1, 0], "tint": "#FF000080", "list": [1, 2, 3],
                  "target": {"ref": "Body/Icon"}, "peer": {"ref": "Body", "slot": 1}}],
  "children": [
    {"name": "Body", "components": [{"type": "Probe", "label": "body"}],
     "children": [{"name": "Icon", "active": false}]}
  ]
})";

std::shared_ptr<Prefab> PanelPrefab() {
    std::string error;
    auto p = Prefab::FromText("Panel", kPanel, "panel.json", &error);
    // On failure the parser's own message is shown with the failed check.
    EXPECT_TRUE(p) << error;
    return p;
}

} // namespace

TEST(Prefab, InstantiateReadsEveryPropertyKind) {
    TestEngine t;
    auto* go = Instantiate(*PanelPrefab());
    ASSERT_NE(go, nullptr);
    // An instance takes the prefab's name with "(Clone)" added, which is why later comparisons
    // leave names out.
    EXPECT_EQ(go->name, "Panel(Clone)");
    // The text gives the layer by name; "UI" is stored as number 5.
    EXPECT_EQ(go->layer, 5);
    EXPECT_EQ(go->tag, "Respawn");
    EXPECT_EQ(go->transform()->localPosition(), glm::vec3(1, 2, 3));
    auto* p = go->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, glm::vec3(0, 1, 0));
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(p->list, (std::vector<int>{1, 2, 3}));
    auto* icon = go->transform()->Find("Body/Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->gameObject()->activeSelf());
    // Icon is inactive, yet both the path lookup and the stored reference still reach it.
    EXPECT_EQ(p->target.get(), icon->gameObject());
    EXPECT_EQ(p->peer.get(), go->transform()->Find("Body")->GetComponent<Probe>());
}

TEST(Prefab, CloneOfLiveObjectRoundTripsAndKeepsOutsideRefs) {
    TestEngine t;
    auto* outside = GameObject::Create("Outside");
    auto* original = Instantiate(*PanelPrefab());
    auto* probe = original->GetComponent<Probe>();
    // Changed after instantiation, so a copy made from the prefab text instead of the live object
    // would show 7 and fail.
    probe->count = 42;
    probe->transform()->SetLocalPosition({5, 5, 5});
    auto* body = original->transform()->Find("Body")->GetComponent<Probe>();
    body->target = outside;
    auto* copy = Instantiate(original);
    ASSERT_NE(copy, nullptr);
    auto* cp = copy->GetComponent<Probe>();
    EXPECT_EQ(cp->count, 42);
    EXPECT_EQ(copy->transform()->localPosition(), glm::vec3(5, 5, 5));
    // References inside the tree point into the copy; those outside keep their target.
    EXPECT_EQ(cp->target.get(), copy->transform()->Find("Body/Icon")->gameObject());
    EXPECT_EQ(copy->transform()->Find("Body")->GetComponent<Probe>()->target.get(), outside);
    // Writing the copy gives the same text as writing the original (names aside).
    PrefabContext a, b;
    auto ja = WriteGameObject(*original, a);
    auto jb = WriteGameObject(*copy, b);
    ja.erase("name");
    jb.erase("name");
    // Body's target is the one reference that leaves the tree, and it was checked above, so it is
    // taken out of both sides before comparing.
    ja["children"][0]["components"][0].erase("target");
    jb["children"][0]["components"][0].erase("target");
    EXPECT_EQ(ja, jb);
}

TEST(Prefab, MalformedInputNamesFileAndPositionAndBuildsNothing) {
    TestEngine t;
    struct Case {
        const char* text;
        const char* expected;
    };
    std::vector<Case> cases{
        {"{\"name\": \"A\",\n \"components\": [}", "bad.json: line 2, column 17"},
        {R"({"components": [{"type": "NoSuchThing"}]})",
         "bad.json: at /components/0/type: unknown component type 'NoSuchThing'"},
        {R"({"children": [{"components": [{"type": "Probe", "count": "x"}]}]})",
         "bad.json: at /children/0/components/0/count"},
        {R"({"components": [{"type": "Probe", "target": {"ref": "Nope"}}]})",
         "reference 'Nope' not found"},
        {R"({"layer": "NoLayer"})", "unknown layer 'NoLayer'"},
    };
    for (auto& c : cases) {
        // The last log entry is read below, so entries from an earlier case must be gone.
        t.log().Clear();
        int roots = SceneManager::GetActiveScene().rootCount();
        std::string error;
        auto prefab = Prefab::FromText("bad", c.text, "bad.json", &error);
        GameObject* go = prefab ? Instantiate(*prefab) : nullptr;
        EXPECT_EQ(go, nullptr) << c.text;
        // A case may fail while parsing, which fills error, or only while instantiating, which
        // goes to the log; the message is taken from whichever stage refused it.
        std::string message = prefab ? t.log().Entries().back().text : error;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.text << " -> " << message;
        // An unchanged root count shows that no half-built object stays behind.
        EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), roots);
    }
}

namespace {
// Keeper has a Recorder so that its destruction would leave a trace in Calls; Local has no such
// role and should vanish with the scene.
const char* kSceneA = R"({"objects": [{"name": "Keeper", "components": [{"type": "Recorder"}]},
                                     {"name": "Local"}]})";
const char* kSceneB = R"({"objects": [{"name": "BRoot"}]})";
} // namespace

TEST(SceneLoad, HeldActivationAndObjectsKeptAcrossLoads) {
    TestEngine t;
    SceneManager::RegisterScene("A", kSceneA, "a.json");
    SceneManager::RegisterScene("B", kSceneB, "b.json");
    auto opA = SceneManager::LoadSceneAsync("A");
    t.Tick();
    ASSERT_TRUE(opA->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name, "A");
    // Marked while scene A is active, since the next load removes everything of A that is not
    // kept.
    Scene::KeepAcrossLoads(GameObject::Find("Keeper"));

    auto op = SceneManager::LoadSceneAsync("B");
    // Set before the first tick, or the load could go through to activation in that frame.
    op->allowActivation = false;
    t.RunFrames(5);
    // A held load stops at 0.9 however many frames pass. Until it is released, the old scene stays
    // live and nothing of the new one can be found.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(GameObject::Find("Local"), nullptr);
    EXPECT_EQ(GameObject::Find("BRoot"), nullptr);

    // Emptied right before the switch, so the check at the end sees only callbacks caused by it.
    Calls().clear();
    op->allowActivation = true;
    t.Tick();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name, "B");
    EXPECT_EQ(GameObject::Find("Local"), nullptr);
    EXPECT_NE(GameObject::Find("BRoot"), nullptr);
    EXPECT_NE(GameObject::Find("Keeper"), nullptr);
    // Finding a Keeper is not enough, as it could have been rebuilt. With no OnDestroy logged, the
    // object itself came through.
    EXPECT_TRUE(std::find(Calls().begin(), Calls().end(), "R.OnDestroy") == Calls().end());
}

TEST(SceneLoad, UnknownOrBrokenSceneFailsAndKeepsCurrent) {
    TestEngine t;
    SceneManager::RegisterScene("Broken", R"({"objects": [{"components": [{"type": "X"}]}]})",
                                "broken.json");
    GameObject::Create("Stays");
    // "Missing" was never registered, while "Broken" is registered but names an unknown component
    // type. Both fail through the operation and not by an exception.
    for (const char* name : {"Missing", "Broken"}) {
        auto op = SceneManager::LoadSceneAsync(name);
        t.Tick();
        // A failed load also counts as done, so callers have to look at failed to tell the two
        // outcomes apart.
        EXPECT_TRUE(op->isDone()) << name;
        EXPECT_TRUE(op->failed) << name;
        EXPECT_NE(GameObject::Find("Stays"), nullptr) << name;
    }
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "broken.json: at /objects/0/components/0/type"));
}

TEST(SceneLoad, RoutineWaitsForLoadAndNamesMatchWithoutCase) {
    TestEngine t;
    SceneManager::RegisterScene("Battle", kSceneB, "b.json");
    struct Loader : Behaviour {};
    auto* l = GameObject::Create("L")->AddComponent<Loader>();
    // The routine lives on this object. Without this the load would destroy it together with the
    // old scene, and loaded would stay false.
    Scene::KeepAcrossLoads(l->gameObject());
    bool loaded = false;
    l->StartCoroutine(MakeRoutine([&]() -> Routine {
        // Lower case on purpose: the scene was registered as "Battle".
        co_yield SceneManager::LoadSceneAsync("battle");
        loaded = true;
    }));
    EXPECT_TRUE(t.RunUntil([&] { return loaded; }, 1.0));
    EXPECT_NE(GameObject::Find("BRoot"), nullptr);
}

TEST(SceneLoad, FromFileReportsUnreadableFile) {
    TestEngine t;
    EXPECT_FALSE(SceneManager::LoadSceneFromFile("/nonexistent/boot.json"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "/nonexistent/boot.json"));
    std::string path = ::testing::TempDir() + "/boot_scene.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << kSceneB;
    EXPECT_TRUE(SceneManager::LoadSceneFromFile(path));
    // The scene is named after the file without folder or extension. No tick came in between, so
    // loading from a file is finished when the call returns.
    EXPECT_EQ(SceneManager::GetActiveScene().name, "boot_scene");
    EXPECT_NE(GameObject::Find("BRoot"), nullptr);
}

TEST(SceneLoad, EveryRootExistsBeforeTheFirstAwake) {
    TestEngine t;
    // Each object looks for the other. If objects were created and awakened one by one, First
    // would run its Awake before Second existed.
    SceneManager::RegisterScene("Pair", R"({"objects": [
        {"name": "First", "components": [{"type": "Seeker", "wanted": "Second"}]},
        {"name": "Second", "components": [{"type": "Seeker", "wanted": "First"}]}]})",
                                "pair.json");
    auto op = SceneManager::LoadSceneAsync("Pair");
    t.Tick();
    ASSERT_TRUE(op->isDone());
    for (const char* name : {"First", "Second"}) {
        auto* go = GameObject::Find(name);
        ASSERT_NE(go, nullptr) << name;
        EXPECT_TRUE(go->GetComponent<Seeker>()->found) << name;
    }
}
