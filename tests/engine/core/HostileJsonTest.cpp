// Text from outside that used to end the process: numbers beyond a double, values of the wrong
// JSON type where the builder reads them, and nesting deep enough to exhaust the stack.
#include <gtest/gtest.h>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/JsonText.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/testing/TestEngine.h"
#include "tests/engine/core/ScratchFolder.h"

using namespace engine;

namespace {

// LEVELS objects, each the only child of the one before.
std::string NestedPrefab(int levels) {
    // A level opens both a brace and a bracket, and an empty object sits in the middle, so the
    // text holds LEVELS + 1 objects and nests 2 * LEVELS + 1 deep as JSON. With 2 levels that is 3
    // objects and a JSON depth of 5.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "n", "children": [)";
    text += "{}";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text;
}

std::string NestedArrays(size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

} // namespace

TEST(JsonText, NestingBeyondTheBoundIsFoundOutsideStrings) {
    // Zero means the nesting stays within the bound. Otherwise the result is the position, counted
    // from 1, of the first bracket that goes too deep. In a plain run of opening brackets that
    // position equals the depth reached.
    EXPECT_EQ(JsonNestingTooDeepAt(NestedArrays(kMaxJsonDepth)), 0u);
    EXPECT_EQ(JsonNestingTooDeepAt(NestedArrays(kMaxJsonDepth + 1)), kMaxJsonDepth + 1);
    // Brackets inside strings, escaped quotes included, are text.
    EXPECT_EQ(JsonNestingTooDeepAt("[\"\\\"" + std::string(1000, '[') + "\"]"), 0u);
    // A number that overflows is an error, not infinity. It arrives as the same exception type as
    // excessive nesting, so one catch covers both.
    EXPECT_THROW(ParseJsonText<nlohmann::json>("[1e400]"), JsonTextError);
    EXPECT_THROW(ParseJsonText<nlohmann::json>(NestedArrays(100000)), JsonTextError);
    EXPECT_EQ(ParseJsonText<nlohmann::json>("[1, {\"a\": [2]}]").dump(), "[1,{\"a\":[2]}]");
}

TEST(Prefab, HostileTextIsRefusedWithTheFileAndPlace) {
    TestEngine t;
    struct Case {
        std::string name, text, expected;
    };
    // The expected texts are substrings of the message. In the last case, with the bound of 100
    // its message names, 110 wrappers nest 221 deep as JSON. That must stay inside the JSON bound,
    // or the parser would refuse the text before objects are counted.
    const std::vector<Case> cases = {
        {"number beyond a double",
         R"({"name": "A", "transform": {"localPosition": [1e400, 0, 0]}})",
         "bad.json: malformed JSON (number overflow parsing '1e400')"},
        {"transform type of the wrong kind", R"({"transform": {"type": 5}})",
         "bad.json: at /transform/type: expected a type name"},
        {"name of the wrong kind", R"({"children": [{"name": 5}]})",
         "bad.json: at /children/0/name"},
        {"component list entry of the wrong kind", R"({"components": [{"type": ["Probe"]}]})",
         "bad.json: at /components/0"},
        {"JSON nested 10 000 deep", NestedPrefab(10000), "bad.json: line 1, column "},
        {"objects nested past the bound", NestedPrefab(kMaxPrefabDepth + 10),
         "objects nested deeper than 100 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The newest log entry may be read below, so entries of the case before must be gone.
        t.log().Clear();
        std::string error;
        auto prefab = Prefab::FromText("bad", c.text, "bad.json", &error);
        GameObject* go = prefab ? Instantiate(*prefab) : nullptr;
        EXPECT_EQ(go, nullptr);
        // A refusal can come from two stages: FromText gives no prefab and fills error, or it
        // succeeds and Instantiate returns null and logs. The message is taken from the stage that
        // refused.
        std::string message = prefab ? t.log().Entries().back().text : error;
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
    // A tree just within the bound builds.
    std::string error;
    // The wrappers and the innermost object make kMaxPrefabDepth - 1 objects on one path, 99 for a
    // bound of 100.
    auto fits = Prefab::FromText("ok", NestedPrefab(kMaxPrefabDepth - 2), "ok.json", &error);
    ASSERT_TRUE(fits) << error;
    EXPECT_NE(Instantiate(*fits), nullptr);
}

TEST(Prefab, CopyOfALiveTreeDeeperThanTheBoundIsRefused) {
    TestEngine t;
    GameObject* top = GameObject::Create("Top");
    GameObject* leaf = top;
    // Top and its kMaxPrefabDepth + 5 descendants form one chain of 106 objects for a bound of
    // 100. No JSON text is parsed to build it, so the limit has to be applied when the live tree
    // is copied.
    for (int i = 0; i < kMaxPrefabDepth + 5; ++i) {
        GameObject* child = GameObject::Create("c");
        child->transform()->SetParent(leaf->transform(), false);
        leaf = child;
    }
    EXPECT_EQ(Instantiate(top), nullptr);
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "objects nested deeper than 100 levels"));
}

TEST(SceneLoad, HostileSceneFailsTheLoadAndKeepsTheCurrentScene) {
    TestEngine t;
    GameObject::Create("Stays");
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {R"({"objects": [{"transform": {"type": 5}}]})",
         "hostile.json: at /objects/0/transform/type"},
        {R"({"objects": [{"transform": {"localScale": [1e400, 1, 1]}}]})",
         "hostile.json: malformed JSON"},
        {R"({"objects": [)" + NestedPrefab(10000) + "]}", "nesting deeper than"},
        {R"({"objects": {"a": 1}})", "hostile.json: at /objects: expected an array"},
    };
    for (const auto& c : cases) {
        // The trace is cut to 60 characters because the deeply nested scene text is over 290,000
        // characters long.
        SCOPED_TRACE(c.text.substr(0, 60));
        t.log().Clear();
        // The same name is registered again in each round, so the load has to pick up the latest
        // text.
        SceneManager::RegisterScene("Hostile", c.text, "hostile.json");
        auto op = SceneManager::LoadSceneAsync("Hostile");
        t.Tick();
        // A failed load still counts as done, so code waiting on isDone does not wait forever;
        // failed tells the two outcomes apart.
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->failed);
        EXPECT_TRUE(t.log().Contains(LogLevel::Error, c.expected));
        // Had the load cleared the current scene before finding the text bad, this object would be
        // gone.
        EXPECT_NE(GameObject::Find("Stays"), nullptr);
    }
}

TEST(Settings, HostileFilesAreReportedAndKeepTheValuesHeld) {
    test::ScratchFolder folder;
    // Settings are shared by the whole process, so they are emptied before and after.
    Settings::Clear();
    test::WriteFileBytes(folder / "good.json", R"({"kept": "yes"})");
    ASSERT_TRUE(Settings::Load(folder / "good.json"));
    struct Case {
        std::string text, expected;
    };
    // The column follows from a bound of 256 levels. The brace is level 1 and six characters come
    // before the first bracket, so the 256th bracket, at column 6 + 256 = 262, opens level 257.
    const std::vector<Case> cases = {
        {R"({"a": "1", "b": 1e400})", "is malformed: number overflow parsing '1e400'"},
        {"{\"a\": " + NestedArrays(100000) + "}", "is malformed at line 1, column 262: nesting"},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(folder / "bad.json", c.text);
        LogCapture log;
        EXPECT_FALSE(Settings::Load(folder / "bad.json"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "Settings file " + (folder / "bad.json")));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.expected)) << c.expected;
        EXPECT_EQ(Settings::Get("kept"), "yes");
    }
    Settings::Clear();
}

namespace {
namespace unlisted {
// Two separate types are needed to tell a warning given once per type from one given once overall.
struct NotRegistered : Behaviour {};
struct AlsoNotRegistered : Behaviour {};
} // namespace unlisted

// The level is checked as well as the text, since the error logged for a refused copy also says
// that the component type is not registered.
size_t WarningsWith(const LogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const auto& e : log.Entries())
        if (e.level == LogLevel::Warning && e.text.find(text) != std::string::npos) ++n;
    return n;
}
} // namespace

TEST(Prefab, CopyingAnUnregisteredComponentNamesItsTypeReadably) {
    TestEngine t;
    GameObject* go = GameObject::Create("Holder");
    go->AddComponent<unlisted::NotRegistered>();
    EXPECT_EQ(Instantiate(go), nullptr);
    // Index 0 is the first component added; the transform is not counted in this list.
    EXPECT_TRUE(t.log().Contains(
        LogLevel::Error, "Instantiate Holder: at /components/0: component type "
                         "'(anonymous namespace)::unlisted::NotRegistered' is not registered"));
}

TEST(Prefab, CopyingOrSavingAnUnregisteredComponentWarnsOncePerType) {
    TestEngine t;
    GameObject* go = GameObject::Create("Holder");
    go->AddComponent<unlisted::NotRegistered>();
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<unlisted::AlsoNotRegistered>();
    const std::string first = "component type '(anonymous namespace)::unlisted::NotRegistered' "
                              "is not registered, so it cannot be copied or saved into a prefab";
    const std::string second = "component type '(anonymous namespace)::unlisted::AlsoNotRegistered'"
                               " is not registered";

    EXPECT_EQ(Instantiate(go), nullptr);
    EXPECT_EQ(Instantiate(go), nullptr);
    PrefabContext ctx;
    // Writing directly throws instead of logging an error, which is why three refusals leave two
    // Error entries but share one warning.
    EXPECT_THROW(WriteGameObject(*go, ctx), PrefabError);
    EXPECT_EQ(WarningsWith(t.log(), first), 1u);
    // Every refusal is still an error of its own, naming the place.
    EXPECT_EQ(t.log().Count(LogLevel::Error), 2u);

    EXPECT_EQ(Instantiate(other), nullptr);
    EXPECT_EQ(WarningsWith(t.log(), second), 1u);
    EXPECT_EQ(WarningsWith(t.log(), first), 1u);
}

// The counterpart of the test above: a copy that succeeds must not set off the warning.
TEST(Prefab, CopyingRegisteredComponentsWarnsOfNothing) {
    TestEngine t;
    GameObject* go = GameObject::Create("Holder");
    go->AddComponent<Camera>();
    ASSERT_NE(Instantiate(go), nullptr);
    EXPECT_EQ(t.log().Count(LogLevel::Warning), 0u);
}
