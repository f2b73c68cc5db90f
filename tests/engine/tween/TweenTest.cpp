/*
 * Runs tweens on a test engine with a fixed frame of 0.1 s and compares positions, scales and
 * callbacks with values worked out by hand. A tween with a duration spends its first frame reading
 * its start value, so n frames advance it by n - 1 steps; most frame counts below include that
 * frame. Expected midway values use linear easing to keep the sums simple. Tweens are found again
 * through their target, a handle or the count of active ones.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {
Transform* Thing(const char* name = "Thing") {
    return GameObject::Create(name)->transform();
}
} // namespace

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    // The loop relies on Linear and InOutBounce being the first and last values of the enum; a
    // curve placed outside them would go untested.
    for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
        EXPECT_EQ(EaseValue(Ease(e), 0), 0) << e;
        EXPECT_EQ(EaseValue(Ease(e), 1), 1) << e;
        // Progress outside 0 to 1 is held to the ends, so a frame that oversteps can't carry the
        // value past them.
        EXPECT_EQ(EaseValue(Ease(e), -0.5f), 0) << e;
        EXPECT_EQ(EaseValue(Ease(e), 2), 1) << e;
    }
    EXPECT_FLOAT_EQ(EaseValue(Ease::Linear, 0.25f), 0.25f);
    // OutQuad mirrors InQuad: 1 - 0.5 * 0.5 = 0.75 against 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EaseValue(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1); // overshoots
    EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0);
}

TEST(Tween, EveryEaseLandsExactlyOnTheEndValue) {
    TestEngine t(0.1);
    std::vector<Transform*> things;
    for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
        auto* tr = Thing();
        Tweens::LocalMove(tr, {3, -7, 11.5f}, 1.0f).SetEase(Ease(e));
        things.push_back(tr);
    }
    // One frame to start, ten for the second of running time and one spare for rounding in the
    // summed steps. The comparison after it is exact, so curves that overshoot must still settle
    // on the end value itself.
    t.RunFrames(12);
    for (auto* tr : things)
        EXPECT_EQ(tr->localPosition(), glm::vec3(3, -7, 11.5f));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, ProgressFollowsTheCurveOnGameTime) {
    TestEngine t(0.1);
    auto* tr = Thing();
    bool done = false;
    Tweens::Scale(tr, 3.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    t.Tick(); // starts: reads the start value, moves nothing yet
    EXPECT_EQ(tr->localScale(), glm::vec3(1));
    // 0.5 s of a linear move from 1 to 3 gives 2.
    t.RunFrames(5);
    EXPECT_NEAR(tr->localScale().x, 2.0f, 1e-4f);
    // Half-speed game time: half the progress per frame.
    Time::SetTimeScale(0.5f);
    // Two frames now add 0.05 s each, 0.6 s in total: 1 + 2 * 0.6 = 2.2.
    t.RunFrames(2);
    EXPECT_NEAR(tr->localScale().x, 2.2f, 1e-4f);
    Time::SetTimeScale(1);
    EXPECT_FALSE(done);
    // Four full frames bring the total from 0.6 s to 1 s, the end of the tween.
    t.RunFrames(4);
    EXPECT_TRUE(done);
    EXPECT_EQ(tr->localScale(), glm::vec3(3));
}

TEST(Tween, RealTimeTweensIgnoreTheTimeScale) {
    TestEngine t(0.1);
    Time::SetTimeScale(0);
    auto* tr = Thing();
    // SetUpdate(true) puts this tween on real time; the one below stays on game time, which stands
    // still at scale 0.
    Tweens::LocalMove(tr, {10, 0, 0}, 0.5f).SetEase(Ease::Linear).SetUpdate(true);
    auto* frozen = Thing();
    Tweens::LocalMove(frozen, {10, 0, 0}, 0.5f);
    t.RunFrames(7);
    EXPECT_EQ(tr->localPosition().x, 10);
    EXPECT_EQ(frozen->localPosition().x, 0);
}

TEST(Tween, DelayWaitsAndReadsTheStartValueAfterwards) {
    TestEngine t(0.1);
    auto* tr = Thing();
    Tweens::LocalMove(tr, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    t.RunFrames(3);
    EXPECT_EQ(tr->localPosition().x, 0);
    tr->SetLocalPosition({4, 0, 0}); // moved while the tween waits
    t.RunFrames(3);                  // 0.5 s: starts from 4
    EXPECT_NEAR(tr->localPosition().x, 4, 1e-4f);
    // Half of the way from 4 to 10 is 7. Had the start been read when the tween was made, this
    // would be 5.
    t.RunFrames(5);
    EXPECT_NEAR(tr->localPosition().x, 7, 1e-4f);
    t.RunFrames(5);
    EXPECT_EQ(tr->localPosition().x, 10);
}

TEST(Tween, DurationZeroJumpsInItsFirstStep) {
    TestEngine t(0.1);
    auto* tr = Thing();
    int completions = 0;
    // No time has to pass here, so the starting frame also sets the end value and calls back.
    Tweens::LocalMove(tr, {5, 5, 5}, 0).OnComplete([&] { ++completions; });
    t.Tick();
    EXPECT_EQ(tr->localPosition(), glm::vec3(5));
    EXPECT_EQ(completions, 1);
    t.RunFrames(3);
    EXPECT_EQ(completions, 1);
    int called = 0;
    Tweens::DelayedCall(0.25f, [&] { ++called; });
    // The first frame starts the wait and the next two add 0.2 s, short of 0.25; the fourth frame
    // reaches 0.3 s and makes the call.
    t.RunFrames(3);
    EXPECT_EQ(called, 0);
    t.Tick();
    EXPECT_EQ(called, 1);
}

TEST(Tween, KillByTargetStopsOrCompletes) {
    TestEngine t(0.1);
    auto* a = Thing("A");
    auto* b = Thing("B");
    int completions = 0, kills = 0;
    Tweens::LocalMove(a, {10, 0, 0}, 1).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    Tweens::Scale(a, 2.0f, 1).OnComplete([&] { ++completions; });
    Tweens::LocalMove(b, {10, 0, 0}, 1).OnComplete([&] { ++completions; });
    t.RunFrames(3);
    float x = a->localPosition().x;
    EXPECT_GT(x, 0);
    // Both tweens of A end, but kills becomes 1 because only the move has an OnKill callback. A
    // plain kill leaves the value where it is and skips OnComplete.
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(Tweens::IsTweening(a));
    EXPECT_TRUE(Tweens::IsTweening(b));
    t.RunFrames(3);
    EXPECT_EQ(a->localPosition().x, x); // stopped where it was
    EXPECT_EQ(completions, 0);
    // Completing jumps to the end and calls back, once.
    EXPECT_EQ(Tweens::Kill(b, true), 1);
    EXPECT_EQ(b->localPosition().x, 10);
    EXPECT_EQ(completions, 1);
    t.RunFrames(20);
    EXPECT_EQ(completions, 1);
    // A game object stands for its components' tweens.
    auto* c = Thing("C");
    Tweens::Scale(c, 2.0f, 1);
    // The tween was made on the transform, yet the kill by its game object finds it.
    EXPECT_EQ(Tweens::Kill(c->gameObject()), 1);
}

TEST(Tween, ATweenOfADestroyedObjectStopsSilently) {
    TestEngine t(0.1);
    auto* tr = Thing();
    bool done = false;
    Tweens::LocalMove(tr, {1, 0, 0}, 0.5f).OnComplete([&] { done = true; });
    t.RunFrames(2);
    Destroy(tr->gameObject());
    // Ten frames are more than the 0.5 s tween needed, so a surviving one would have called back
    // by now.
    t.RunFrames(10);
    EXPECT_FALSE(done);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST(Tween, SequencesChainJoinAndCallBackInOrder) {
    TestEngine t(0.1);
    auto* tr = Thing();
    auto* go = GameObject::Create("Panel");
    auto* group = go->AddComponent<CanvasGroup>();
    group->alpha = 0;
    std::vector<std::string> calls;
    // The timeline: move and fade together from 0 to 0.5 s, the callback at 0.5 s, the second move
    // until 1 s, then an empty interval until 1.2 s.
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMove(tr, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Join(Tweens::Fade(group, 1, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { calls.push_back("middle"); })
        .Append(Tweens::LocalMove(tr, {1, 2, 0}, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(0.2f);
    s.OnComplete([&] { calls.push_back("done"); });
    // 0.5 + 0.5 + 0.2; the joined fade runs beside the first move and adds nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 1.2f);
    t.Tick();
    // 0.3 s of 0.5 s is 0.6 for both the move and the fade.
    t.RunFrames(3);
    EXPECT_NEAR(tr->localPosition().x, 0.6f, 1e-4f);
    EXPECT_NEAR(group->alpha, 0.6f, 1e-4f);
    // 0.2 s into the second move, y is 2 * 0.4 = 0.8.
    t.RunFrames(4); // 0.7 s: the second move starts from where the first ended
    EXPECT_EQ(calls, std::vector<std::string>{"middle"});
    EXPECT_NEAR(tr->localPosition().x, 1, 1e-4f);
    EXPECT_NEAR(tr->localPosition().y, 0.8f, 1e-4f);
    t.RunFrames(4);
    EXPECT_EQ(tr->localPosition(), glm::vec3(1, 2, 0));
    EXPECT_EQ(calls, std::vector<std::string>{"middle"}); // the interval is still running
    t.RunFrames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"middle", "done"}));
    // The parts of a sequence answer to it, not to a kill of their target.
    Sequence again = Tweens::NewSequence();
    again.Append(Tweens::LocalMove(tr, {0, 0, 0}, 0.5f));
    EXPECT_EQ(Tweens::Kill(tr), 0);
    // No frame has run since this sequence was made; completing it must still apply its move.
    again.Kill(true);
    EXPECT_EQ(tr->localPosition(), glm::vec3(0));
}

TEST(Tween, LoopsRestartOrGoBackAndForth) {
    TestEngine t(0.1);
    auto* a = Thing("A");
    auto* b = Thing("B");
    Tweens::LocalMove(a, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Tweens::LocalMove(b, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(3);
    t.Tick();
    // Both tweens are 0.2 s into their second play: A on its way back at 1 - 0.4, B starting over
    // at 0.4.
    t.RunFrames(7); // 0.7 s
    EXPECT_NEAR(a->localPosition().x, 0.6f, 1e-4f);
    EXPECT_NEAR(b->localPosition().x, 0.4f, 1e-4f);
    // At 1.7 s the three plays of B, 1.5 s in all, are over too.
    t.RunFrames(10);
    EXPECT_EQ(a->localPosition().x, 0); // an even number of yoyo plays ends at the start
    EXPECT_EQ(b->localPosition().x, 1);
}

TEST(Tween, LookAtFollowsItsTargetWhileRunning) {
    TestEngine t(0.1);
    auto* eye = Thing("Eye");
    auto* target = Thing("Target");
    target->SetPosition({0, 0, 10});
    Tweens::LookAt(eye, target, 1.0f);
    // 0.2 s into the turn, the target still lies straight ahead along z.
    t.RunFrames(3);
    target->SetPosition({10, 0, 0}); // moves off to the right
    // The turn ends facing the target's new place on the x axis, so the goal can't be fixed when
    // the tween starts.
    t.RunFrames(10);
    glm::vec3 f = eye->forward();
    EXPECT_NEAR(f.x, 1, 1e-4f);
    EXPECT_NEAR(f.z, 0, 1e-4f);
}

TEST(Tween, UIValuesFadeColourAndMove) {
    TestEngine t(0.1);
    auto* go = GameObject::Create("Box");
    auto* rt = go->AddComponent<RectTransform>();
    auto* img = go->AddComponent<Image>();
    Tweens::Fade(img, 0.25f, 0.3f);
    // The delay lets the 0.3 s fade finish first, so the two tweens don't write the image's colour
    // at the same time. Both end on alpha 0.25.
    Tweens::Color(img, Color(1, 0, 0, 0.25f), 0.3f).SetDelay(0.4f);
    Tweens::AnchorPos(rt, {30, -40}, 0.3f);
    Tweens::SizeDelta(rt, {10, 20}, 0.3f);
    // Nine steps after the starting frame make 0.9 s, past the last end at 0.4 + 0.3 s.
    t.RunFrames(10);
    EXPECT_EQ(img->color(), Color(1, 0, 0, 0.25f));
    EXPECT_EQ(rt->anchoredPosition(), glm::vec2(30, -40));
    EXPECT_EQ(rt->sizeDelta(), glm::vec2(10, 20));
}
