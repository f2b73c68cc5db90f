/*
 * Loads a small dialog from JSON, plays its animator states with fixed frame times and reads the
 * animated values back from the components. The same clip runs forwards or backwards depending on
 * a parameter that serves as its speed. The tests also cover looping, copying an instance and
 * errors in a definition. Unlike a tween, a state moves on in the first frame after it is played,
 * so the frame counts need no extra one.
 */
#include <gtest/gtest.h>

#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// A curve's path leads from the animated object to a child, and an empty path means the object
// itself. Keys come in two forms, a pair of time and value or an object with both names, and the
// clip uses both on purpose of coverage. Badge starts inactive, so its curve has to reach an
// object that is switched off.
const char* kPanel = R"({
  "name": "Dialog",
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "CanvasGroup"},
    {"type": "Animator", "parameters": {"Direction": 1}, "layers": [{
      "name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "length": 0, "curves": []},
        {"name": "Show", "speedParameter": "Direction", "length": 0.5, "curves": [
          {"path": "", "property": "alpha", "keys": [[0, 0], [0.5, 1]]},
          {"path": "Panel", "property": "localScale", "keys": [[0, [0.5, 0.5, 1]], [0.5, [1, 1, 1]]]},
          {"path": "Panel", "property": "anchoredPosition", "keys": [[0, [0, -200]], [0.5, [0, 0]]]},
          {"path": "Panel/Glow", "property": "color", "keys": [{"time": 0, "value": [1, 1, 1, 0]},
                                                              {"time": 0.5, "value": [1, 0.5, 0, 1]}]},
          {"path": "Panel/Badge", "property": "active", "keys": [[0, false], [0.25, true]]}]},
        {"name": "Spin", "loop": true, "length": 1, "curves": [
          {"path": "Panel", "property": "localEulerAngles", "keys": [[0, [0, 0, 0]], [1, [0, 0, 90]]]}]}]}]}
  ],
  "children": [{"name": "Panel", "transform": {"type": "RectTransform"},
                "children": [{"name": "Glow", "transform": {"type": "RectTransform"},
                              "components": [{"type": "Image"}]},
                             {"name": "Badge", "active": false}]}]
})";

// Plain pointers into one loaded instance; they own nothing and are of use only while that
// instance lives.
struct Dialog {
    GameObject* root;
    Animator* animator;
    CanvasGroup* group;
    RectTransform* panel;
    Image* glow;
    GameObject* badge;
};

// Needs a running TestEngine, which each caller makes first. The names and types looked up here
// must match the JSON above: Panel has to stay a RectTransform for the cast to give a pointer.
Dialog Load() {
    std::string error;
    auto prefab = Prefab::FromText("Dialog", kPanel, "dialog.json", &error);
    EXPECT_TRUE(prefab) << error;
    GameObject* go = Instantiate(*prefab);
    EXPECT_TRUE(go);
    auto* panel = dynamic_cast<RectTransform*>(go->transform()->Find("Panel"));
    return {go,
            go->GetComponent<Animator>(),
            go->GetComponent<CanvasGroup>(),
            panel,
            panel->Find("Glow")->GetComponent<Image>(),
            panel->Find("Badge")->gameObject()};
}

} // namespace

TEST(Animator, PlaysForwardAndBackwards) {
    TestEngine t(0.05);
    Dialog d = Load();
    ASSERT_TRUE(d.animator);
    // Nothing has been played yet, so the layer must enter its default state on its own.
    t.Tick();
    EXPECT_TRUE(d.animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

    d.animator->Play("Show", 0, 0);
    // Half of the 0.5 s clip: alpha 0.5, scale halfway from 0.5 to 1 at 0.75, and y halfway from
    // -200 at -100. Badge has a key at exactly 0.25 s and must already be on.
    t.RunFrames(5); // 0.25 s
    EXPECT_NEAR(d.group->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(d.panel->localScale().x, 0.75f, 1e-4f);
    EXPECT_NEAR(d.panel->anchoredPosition().y, -100, 1e-3f);
    EXPECT_TRUE(d.badge->activeSelf());
    // Another 0.5 s runs past the end. A state that doesn't loop holds its last keys, and its
    // normalized time stays at 1.
    t.RunFrames(10);
    EXPECT_EQ(d.group->alpha, 1);
    EXPECT_EQ(d.panel->localScale(), glm::vec3(1));
    EXPECT_EQ(d.panel->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(d.glow->color(), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(d.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);

    // A speed parameter of -1 plays the same clip backwards, from its end.
    d.animator->SetFloat("Direction", -1);
    // The last argument is a normalized time, so 1 means the end of the clip, not one second.
    d.animator->Play("Show", 0, 1);
    // 0.1 s of 0.5 s is 0.2 of the clip, leaving alpha at 1 - 0.2 = 0.8.
    t.RunFrames(2); // 0.1 s back
    EXPECT_NEAR(d.group->alpha, 0.8f, 1e-4f);
    EXPECT_LT(d.animator->GetCurrentAnimatorStateInfo(0).speed, 0);
    // Running back past the start holds the first keys: the small scale, the badge off and
    // normalized time 0, never below.
    t.RunFrames(10);
    EXPECT_EQ(d.group->alpha, 0);
    EXPECT_EQ(d.panel->localScale(), glm::vec3(0.5f, 0.5f, 1));
    EXPECT_FALSE(d.badge->activeSelf());
    EXPECT_EQ(d.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    // Play without a time starts a new backwards state from its end.
    d.animator->Play("Idle");
    t.Tick();
    d.animator->Play("Show");
    EXPECT_EQ(d.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1);
}

TEST(Animator, LoopingStatesWrapAndUnknownStatesWarn) {
    TestEngine t(0.25);
    Dialog d = Load();
    d.animator->Play("Spin");
    t.RunFrames(6); // 1.5 s: half way round the second time
    // The angle wraps, as half of 90 degrees is 45, while the normalized time keeps counting
    // through the loops: 1.5, not 0.5.
    EXPECT_NEAR(d.panel->localEulerAngles().z, 45, 1e-2f);
    EXPECT_NEAR(d.animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
    // An unknown name logs a warning and leaves the running state in place.
    d.animator->Play("Nope");
    EXPECT_TRUE(t.log().Contains(LogLevel::Warning, "no state 'Nope'"));
    EXPECT_TRUE(d.animator->GetCurrentAnimatorStateInfo(0).IsName("Spin"));
}

TEST(Animator, ItsStatesSurviveACopy) {
    TestEngine t(0.05);
    Dialog d = Load();
    GameObject* copy = Instantiate(d.root);
    auto* a = copy->GetComponent<Animator>();
    ASSERT_TRUE(a);
    // The layer, its three states and the parameter value must all have come over from the
    // instance that was copied, not from the prefab.
    ASSERT_EQ(a->layerCount(), 1);
    EXPECT_EQ(a->layers[0].states.size(), 3u);
    EXPECT_EQ(a->GetFloat("Direction"), 1);
    a->Play("Show", 0, 0);
    // 12 frames make 0.6 s, a little more than the clip's 0.5 s.
    t.RunFrames(12);
    EXPECT_EQ(copy->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_EQ(d.group->alpha, 1); // untouched
}

TEST(Animator, BadDefinitionsNameTheirPlace) {
    TestEngine t;
    std::string error;
    // Here the states stand directly on the component without a layers list, yet the reported
    // place still names layers.
    auto prefab = Prefab::FromText("Bad", R"({"components": [{"type": "Animator", "states": [
        {"name": "A", "curves": [{"path": "", "property": "wobble", "keys": []}]}]}]})",
                                   "bad.json", &error);
    // Parsing accepts the text; the unknown property comes to light when the prefab is
    // instantiated, which then returns null and logs the file and the place.
    ASSERT_TRUE(prefab);
    EXPECT_EQ(Instantiate(*prefab), nullptr);
    EXPECT_TRUE(t.log().Contains(
        LogLevel::Error, "bad.json: at /components/0/layers: unknown animated property 'wobble'"));
}
