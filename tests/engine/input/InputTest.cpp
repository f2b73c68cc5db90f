/*
 * Checks how input events become the state that game code reads during a frame. Each test owns a
 * TestEngine and advances it with Tick, and state changes only there. Events come either from the
 * script, which spreads its steps over successive frames, or straight from Enqueue, where
 * everything queued lands in the next tick. Press and release flags last for one frame, while held
 * state lasts until the release.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

TEST(Input, ClickPressesInOneFrameAndReleasesInTheNext) {
    TestEngine t;
    Input::Scripted().Click({100, 200});
    t.Tick();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 200));
    t.Tick();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    t.Tick();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::Scripted().idle());
}

TEST(Input, PressAndReleaseInOneFrameShowBoth) {
    TestEngine t;
    Input::Enqueue(InputEvent::MouseDown({5, 5}, 1));
    Input::Enqueue(InputEvent::MouseUp({6, 5}, 1));
    t.Tick();
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
    // The delta covers the whole frame, not just the last event: from the origin through (5, 5) to
    // (6, 5) gives (6, 5), where the last step alone would give (1, 0).
    EXPECT_EQ(Input::mouseDelta(), glm::vec2(6, 5));
    // Out-of-range buttons and keys read as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetKey(KeyCode(9999)));
}

TEST(Input, DragMovesEveryFrameAndEndsAtItsTarget) {
    TestEngine t; // 60 frames a second
    Input::Scripted().Drag({0, 0}, {300, 0}, 0.1f);
    t.Tick();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    std::vector<float> xs;
    // The press frame has already run, so this records x for each later frame up to and including
    // the release. The size limit keeps a release that never comes from looping for ever.
    while (!Input::GetMouseButtonUp(0)) {
        t.Tick();
        xs.push_back(Input::mousePosition().x);
        ASSERT_LT(xs.size(), 20u);
    }
    ASSERT_GE(xs.size(), 6u); // about six frames of movement, then the release
    // The last pair is left out on purpose: the final move and the release both sit at 300, so x
    // rises strictly only up to the second to last entry.
    for (size_t i = 1; i + 1 < xs.size(); ++i)
        EXPECT_GT(xs[i], xs[i - 1]);
    EXPECT_GT(xs.front(), 0);
    EXPECT_FLOAT_EQ(xs.back(), 300);
    EXPECT_FLOAT_EQ(xs[xs.size() - 2], 300); // the last move comes before the release
}

TEST(Input, KeysTextAndModifiersKeepTheirOrder) {
    TestEngine t;
    // Plays one event per frame: shift down, A down, A up, the text, shift up. Key counts as two
    // steps, so the five ticks below match these four calls.
    Input::Scripted()
        .KeyDown(KeyCode::LeftShift)
        .Key(KeyCode::A)
        .Type("hé")
        .KeyUp(KeyCode::LeftShift);
    t.Tick();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::LeftShift));
    t.Tick();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_TRUE(Input::anyKeyDown());
    ASSERT_EQ(Input::frameEvents().size(), 1u);
    // Shift went down a frame earlier and is still held, so the A event carries its modifier.
    EXPECT_EQ(Input::frameEvents()[0].modifiers, kModShift);
    t.Tick();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftShift));
    t.Tick();
    // The text arrives whole in a single frame, including the non-ASCII letter, and is gone in the
    // next.
    EXPECT_EQ(Input::inputString(), "hé");
    t.Tick();
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    EXPECT_FALSE(Input::anyKey());
}

TEST(Input, TouchesGoThroughTheirPhases) {
    TestEngine t;
    // One step per frame again: began, moved, a frame of rest, ended. TouchUp takes no position
    // here, so the ended touch must keep the last one, (20, 15).
    Input::Scripted().TouchDown(3, {10, 10}).TouchMove(3, {20, 15}).WaitFrames(1).TouchUp(3);
    t.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetTouch(0).beganThisFrame);
    t.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // From (10, 10) to (20, 15) is a move of (10, 5).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(10, 5));
    t.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    t.Tick();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(20, 15));
    t.Tick();
    // An ended touch stays listed for the one frame that reports its end, then leaves the list.
    EXPECT_EQ(Input::touchCount(), 0);

    // A tap that begins and ends in one frame still shows that it began.
    Input::Enqueue(InputEvent::TouchDown(1, {0, 0}));
    Input::Enqueue(InputEvent::TouchUp(1, {0, 0}));
    t.Tick();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(Input::GetTouch(0).beganThisFrame);
}

TEST(Input, EventsFromAnotherThreadArriveNextFrame) {
    TestEngine t;
    // The join guarantees that the event is queued before the next line, which shows that queuing
    // alone changes nothing until a tick.
    std::thread([] { InputSystem::Current().Enqueue(InputEvent::Scroll({1, 2}, {0, -3})); }).join();
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0));
    t.Tick();
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, -3));
    t.Tick();
    EXPECT_EQ(Input::mouseScrollDelta(), glm::vec2(0, 0));
}

TEST(Input, WaitSecondsHoldsTheScriptOnGameFrames) {
    TestEngine t(0.1);
    Input::Scripted().WaitSeconds(0.25f).Click({1, 1});
    int frames = 0;
    // The frame limit turns a click that never comes into a failed count instead of a hang.
    while (!Input::GetMouseButtonDown(0) && frames < 20) {
        t.Tick();
        ++frames;
    }
    EXPECT_EQ(frames, 5); // waits three frames (0.3 s), then presses in the fifth
}
