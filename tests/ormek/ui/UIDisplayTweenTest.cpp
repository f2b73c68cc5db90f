/*
 * Checks tweens that show or hide a panel by scaling, sliding or fading it. A call puts the panel
 * into its start state immediately, and the engine's simulated time then carries it to the end
 * state and runs the callback. Shows return to the placement held by an ObjDefaultValue on the
 * panel, which the tween adds itself if there is none. The tests therefore look at the panel
 * twice, right after the call and again after RunFor, and count the callbacks through Stage.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/testing/TestEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "ormek/ui/ObjDefaultValue.h"
#include "ormek/ui/UIDisplayTween.h"

using namespace engine;
using ormek::ObjDefaultValue;
using ormek::UIDisplayTween;

namespace {

constexpr glm::vec3 kHome{100, 50, 0};

// A 600 x 400 panel at (100, 50) in a centred 1080 x 1920 root, so local and anchored
// positions agree.
struct Stage {
    TestEngine t;
    RectTransform* panel = nullptr;
    // A count, not a flag, so that a callback run twice fails as well as one that is missed.
    int completions = 0;

    Stage() {
        auto* root = GameObject::Create("Root")->AddComponent<RectTransform>();
        root->SetSizeDelta({1080, 1920});
        panel = GameObject::Create("Panel", root)->AddComponent<RectTransform>();
        panel->SetSizeDelta({600, 400});
        panel->SetAnchoredPosition3D(kHome);
    }
    // The callback captures this Stage by pointer, so the Stage must stay in place for as long as
    // a tween may still complete.
    UIDisplayTween::Callback Done() {
        return [this] { ++completions; };
    }
    // No CanvasGroup is added by Stage; the tween has to supply it. The -1 lies outside the alpha
    // range, so a missing group cannot pass for a hidden panel.
    float alpha() const {
        auto* g = panel->gameObject()->GetComponent<CanvasGroup>();
        return g ? g->alpha : -1.0f;
    }
};

// The tolerance absorbs float rounding in the transforms, and the text tells which case of a loop
// failed.
void ExpectVec(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// One operation with the state expected directly after the call, before any time passes, and the
// state expected once it has finished.
struct Case {
    const char* name;
    std::function<void(Stage&)> run;
    glm::vec3 startPos, startScale;
    float startAlpha;
    glm::vec3 endPos, endScale;
    float endAlpha;
};

} // namespace

TEST(UIDisplayTween, EveryOperationGoesFromItsStartStateToItsEndState) {
    const glm::vec3 one{1, 1, 1}, small{0.1f, 0.1f, 0.1f};
    // The flag names the side a show comes from, and a hide with the same flag leaves on the
    // opposite side. With true, a horizontal show starts at x = -1366 while a horizontal hide ends
    // at x = 1366; vertically the pair is y = 768 and y = -768.
    const glm::vec3 left{-1366, 0, 0}, right{1366, 0, 0}, top{0, 768, 0}, bottom{0, -768, 0};
    using T = UIDisplayTween;
    // The start columns also tell what each operation resets first. A scale hide moves the panel
    // home but shrinks it from its present scale of 3, whereas a sliding hide restores scale 1 but
    // leaves from the present position (7, 7, 0). Shows and both alpha operations keep nothing of
    // the displaced state.
    const std::vector<Case> cases = {
        {"scale show", [](Stage& s) { T::ShowScaleTween(s.panel, s.Done()); }, kHome, small, 0,
         kHome, one, 1},
        {"scale show 0.2 s",
         [](Stage& s) { T::ShowScaleTweenWithDuration(s.panel, 0.2f, s.Done()); }, kHome, small, 0,
         kHome, one, 1},
        {"scale hide",
         [](Stage& s) { T::HideScaleTween(s.panel, s.Done()); },
         kHome,
         {3, 3, 3},
         1,
         kHome,
         small,
         0},
        {"left show", [](Stage& s) { T::ShowHorizontalTween(s.panel, true, s.Done(), true); }, left,
         one, 0, kHome, one, 1},
        {"right show", [](Stage& s) { T::ShowHorizontalTween(s.panel, true, s.Done(), false); },
         right, one, 0, kHome, one, 1},
        {"left hide",
         [](Stage& s) { T::ShowHorizontalTween(s.panel, false, s.Done(), true); },
         {7, 7, 0},
         one,
         1,
         right,
         one,
         0},
        {"right hide",
         [](Stage& s) { T::ShowHorizontalTween(s.panel, false, s.Done(), false); },
         {7, 7, 0},
         one,
         1,
         left,
         one,
         0},
        {"top show", [](Stage& s) { T::ShowVerticalTween(s.panel, true, s.Done(), true); }, top,
         one, 0, kHome, one, 1},
        {"bottom show", [](Stage& s) { T::ShowVerticalTween(s.panel, true, s.Done(), false); },
         bottom, one, 0, kHome, one, 1},
        {"top hide",
         [](Stage& s) { T::ShowVerticalTween(s.panel, false, s.Done(), true); },
         {7, 7, 0},
         one,
         1,
         bottom,
         one,
         0},
        {"bottom hide",
         [](Stage& s) { T::ShowVerticalTween(s.panel, false, s.Done(), false); },
         {7, 7, 0},
         one,
         1,
         top,
         one,
         0},
        {"alpha show", [](Stage& s) { T::ShowAlphaTween(s.panel, true, s.Done()); }, kHome, one, 0,
         kHome, one, 1},
        {"alpha hide", [](Stage& s) { T::ShowAlphaTween(s.panel, false, s.Done()); }, kHome, one, 1,
         kHome, one, 0},
    };
    for (const Case& c : cases) {
        Stage s;
        // Has to come before the panel is displaced: the defaults are taken at this point, and
        // taken later they would make (7, 7, 0) and scale 3 the place that shows return to.
        s.panel->gameObject()->AddComponent<ObjDefaultValue>(); // defaults: home, scale 1
        // Knocked out of place by an earlier animation.
        s.panel->SetLocalPosition({7, 7, 0});
        s.panel->SetLocalScale({3, 3, 3});
        c.run(s);
        ExpectVec(s.panel->localPosition(), c.startPos, std::string(c.name) + " start position");
        ExpectVec(s.panel->localScale(), c.startScale, std::string(c.name) + " start scale");
        EXPECT_FLOAT_EQ(s.alpha(), c.startAlpha) << c.name;
        // Long enough for the motion and the fade of every case to finish, so the end state can be
        // compared with its final values.
        s.t.RunFor(1.0);
        ExpectVec(s.panel->anchoredPosition3D(), c.endPos, std::string(c.name) + " end position");
        ExpectVec(s.panel->localScale(), c.endScale, std::string(c.name) + " end scale");
        EXPECT_FLOAT_EQ(s.alpha(), c.endAlpha) << c.name;
        EXPECT_EQ(s.completions, 1) << c.name;
    }
}

TEST(UIDisplayTween, AFirstAnimationRecordsThePanelsPlacementAsItsDefaults) {
    Stage s;
    s.panel->SetLocalScale({2, 2, 2});
    ASSERT_EQ(s.panel->gameObject()->GetComponent<ObjDefaultValue>(), nullptr);
    // The placement must be recorded before the tween writes its own start state; in the opposite
    // order the recorded scale would be 0.1 instead of 2.
    UIDisplayTween::ShowScaleTween(s.panel, s.Done());
    auto* defaults = s.panel->gameObject()->GetComponent<ObjDefaultValue>();
    ASSERT_NE(defaults, nullptr);
    ExpectVec(defaults->defaultLocalPos, kHome, "recorded position");
    ExpectVec(defaults->defaultAnchoredPosition3D, kHome, "recorded anchored position");
    ExpectVec(defaults->defaultLocalScale, {2, 2, 2}, "recorded scale");
    EXPECT_EQ(defaults->rectTransform.get(), s.panel);

    // Later animations keep the first defaults.
    s.t.RunFor(1.0);
    // The hide leaves the panel off to one side. If the next show recorded the placement again, it
    // would take that spot for home and never bring the panel back.
    UIDisplayTween::ShowHorizontalTween(s.panel, false, s.Done());
    s.t.RunFor(1.0);
    UIDisplayTween::ShowHorizontalTween(s.panel, true, s.Done());
    s.t.RunFor(1.0);
    ExpectVec(s.panel->localPosition(), kHome, "back home");
    EXPECT_EQ(s.panel->gameObject()->GetComponents<ObjDefaultValue>().size(), 1u);
}

TEST(UIDisplayTween, AnInactivePanelKeepsTheDefaultsTakenBeforeItWakes) {
    Stage s;
    // On an inactive object the tween call itself has to record the defaults, as the component has
    // not woken yet.
    s.panel->gameObject()->SetActive(false);
    UIDisplayTween::ShowScaleTween(s.panel, s.Done());
    auto* defaults = s.panel->gameObject()->GetComponent<ObjDefaultValue>();
    ASSERT_NE(defaults, nullptr);
    EXPECT_TRUE(defaults->recorded());
    // Waking must not record a second time, because the show has already shrunk the panel and 0.1
    // would replace the true scale of 1.
    s.panel->gameObject()->SetActive(true); // wakes at scale 0.1
    ExpectVec(defaults->defaultLocalScale, {1, 1, 1}, "kept");
    ExpectVec(defaults->defaultLocalPos, kHome, "kept");
}

TEST(UIDisplayTween, DelayHoldsTheStartStateAndTheFadeRunsALittleLonger) {
    Stage s;
    UIDisplayTween::ShowScaleTween(s.panel, s.Done(), Ease::Linear, 0.2f);
    // 0.15 s is still inside the 0.2 s delay, yet the start state is already applied, so the panel
    // does not flash at full size while it waits.
    s.t.RunFor(0.15);
    ExpectVec(s.panel->localScale(), {0.1f, 0.1f, 0.1f}, "held during the delay");
    EXPECT_FLOAT_EQ(s.alpha(), 0);
    s.t.RunFor(0.6); // 0.75 s: the scale (0.2 + 0.5 s) has landed, the fade (0.2 + 0.6 s) not
    ExpectVec(s.panel->localScale(), {1, 1, 1}, "scaled");
    // The callback belongs to the scaling, not to the fade, so it has run although the panel is
    // not fully opaque yet.
    EXPECT_EQ(s.completions, 1);
    // A linear fade would stand at (0.75 - 0.2) / 0.6, about 0.92; the wide bounds only require
    // that it is well under way and unfinished.
    EXPECT_GT(s.alpha(), 0.5f);
    EXPECT_LT(s.alpha(), 1.0f);
    s.t.RunFor(0.2);
    EXPECT_FLOAT_EQ(s.alpha(), 1);
}

TEST(UIDisplayTween, ANewAnimationStopsTheRunningOneWithoutItsCallback) {
    Stage s;
    UIDisplayTween::ShowScaleTween(s.panel, s.Done());
    // Stops partway through the 0.5 s scaling, so both the show's scaling and its fade are still
    // running when the hide begins.
    s.t.RunFor(0.2);
    int hidden = 0;
    UIDisplayTween::HideScaleTween(s.panel, [&] { ++hidden; });
    s.t.RunFor(1.0);
    // The interrupted show never reports completion, so code waiting for its callback must not
    // count on it once another tween takes over.
    EXPECT_EQ(s.completions, 0);
    EXPECT_EQ(hidden, 1);
    ExpectVec(s.panel->localScale(), {0.1f, 0.1f, 0.1f}, "hidden");
    EXPECT_FLOAT_EQ(s.alpha(), 0); // the show's fade did not win afterwards
}

TEST(UIDisplayTween, VerticalShowWithoutRectangleLogsItsTargetOnCompletion) {
    TestEngine t;
    // A plain Transform has no anchored position, so the tween has to work on the local position
    // and return to (1, 2, 3).
    auto* plain = GameObject::Create("World")->transform();
    plain->SetLocalPosition({1, 2, 3});
    bool done = false;
    UIDisplayTween::ShowVerticalTween(plain, true, [&] { done = true; });
    ExpectVec(plain->localPosition(), {0, 768, 0}, "start");
    // Checked before any time passes, to pin the message to the completion and not to the call.
    EXPECT_FALSE(t.log().Contains("ShowVerticalTween:"));
    t.RunFor(1.0);
    EXPECT_TRUE(done);
    ExpectVec(plain->localPosition(), {1, 2, 3}, "end");
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "ShowVerticalTween:(1.00, 2.00, 3.00)"));
}

TEST(UIDisplayTween, ChoicesMapToTheSixShowsAndHides) {
    // Judged by these start states, choices 0 to 5 are scale, left, top, alpha, right and bottom.
    const glm::vec3 one{1, 1, 1}, small{0.1f, 0.1f, 0.1f};
    // Start position and scale right after the call, per choice, for the show and the hide.
    const std::vector<std::pair<glm::vec3, glm::vec3>> shows = {
        {kHome, small}, {{-1366, 0, 0}, one}, {{0, 768, 0}, one},
        {kHome, one},   {{1366, 0, 0}, one},  {{0, -768, 0}, one}};
    // The same choice hides towards the opposite side: choice 1 enters from x = -1366 and leaves
    // to x = 1366. Scale and alpha, choices 0 and 3, stay at home.
    const std::vector<glm::vec3> hideEnds = {kHome, {1366, 0, 0},  {0, -768, 0},
                                             kHome, {-1366, 0, 0}, {0, 768, 0}};
    for (int choice = 0; choice < 6; ++choice) {
        Stage s;
        UIDisplayTween::ShowTweenOfChoice(s.panel, choice, s.Done());
        std::string what = "choice " + std::to_string(choice);
        ExpectVec(s.panel->localPosition(), shows[choice].first, what + " show start");
        ExpectVec(s.panel->localScale(), shows[choice].second, what + " show scale");
        EXPECT_FLOAT_EQ(s.alpha(), 0) << what;
        s.t.RunFor(1.0);
        ExpectVec(s.panel->localPosition(), kHome, what + " shown");
        EXPECT_FLOAT_EQ(s.alpha(), 1) << what;

        // Starts from the fully shown panel of the same Stage, so the completion count reaches 2:
        // one for the show and one for this hide.
        UIDisplayTween::HideTweenOfChoice(s.panel, choice, s.Done());
        s.t.RunFor(1.0);
        ExpectVec(s.panel->localPosition(), hideEnds[choice], what + " hidden");
        EXPECT_FLOAT_EQ(s.alpha(), 0) << what;
        EXPECT_EQ(s.completions, 2) << what;
    }
}

TEST(UIDisplayTween, RandomShowsAlwaysEndAtHomeAndVisible) {
    Stage s;
    for (int i = 0; i < 12; ++i) {
        // The hide and the show pick their kinds separately, so a show must repair whatever the
        // hide left. After a slide to x = 1366, for example, a scale show has to put the panel
        // back home first. Only alpha is checked here, since the position depends on the pick.
        UIDisplayTween::HideRandomTween(s.panel, s.Done());
        s.t.RunFor(1.0);
        EXPECT_FLOAT_EQ(s.alpha(), 0);
        UIDisplayTween::ShowRandomTween(s.panel, s.Done());
        s.t.RunFor(1.0);
        ExpectVec(s.panel->localPosition(), kHome, "shown");
        ExpectVec(s.panel->localScale(), {1, 1, 1}, "shown");
        EXPECT_FLOAT_EQ(s.alpha(), 1);
    }
    // Twelve rounds of one hide and one show, each completing once.
    EXPECT_EQ(s.completions, 24);
}
