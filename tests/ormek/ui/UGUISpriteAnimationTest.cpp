/*
 * Plays a sprite animation on a simulated clock and reads back which frame its image shows. A test
 * builds a Stage, whose constructor wires up the object and runs one engine frame so that the
 * component has started, then calls the animation's controls, lets time pass and compares the
 * shown index. Time moves only through RunFrames, directly or by way of Steps, so the results do
 * not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ormek/ui/UGUISpriteAnimation.h"

using namespace engine;
using ormek::UGUISpriteAnimation;

namespace {

// Four frames of different sizes (frame i is (i+1)*10 pixels wide). At 0.1 s frames and
// 4 FPS the animation steps every third frame (0.3 s > 0.25 s, the rest discarded).
struct Stage {
    // As the first member it exists before the constructor body creates any object, and it is
    // destroyed last.
    TestEngine t{0.1};
    Image* image = nullptr;
    UGUISpriteAnimation* anim = nullptr;
    std::vector<std::shared_ptr<Sprite>> frames;

    Stage() {
        auto texture = std::make_shared<Texture2D>("sheet", 64, 64);
        for (int i = 0; i < 4; ++i) {
            auto s = Sprite::Create(texture, Rect(0, 0, float((i + 1) * 10), 8));
            s->name = "f" + std::to_string(i);
            frames.push_back(s);
        }
        auto* go = GameObject::Create("Anim");
        go->AddComponent<RectTransform>();
        image = go->AddComponent<Image>();
        anim = go->AddComponent<UGUISpriteAnimation>();
        anim->SpriteFrames = frames;
        anim->FPS = 4;
        t.RunFrames(1); // Start
    }
    // The shown frame after each step of STEPS steps.
    std::vector<int> Steps(int steps) {
        // Three frames make 0.3 s, just over the 0.25 s period, so one round gives one step. This
        // relies on the discarded remainder: if 0.05 s were carried over each time, it would add
        // up to an extra step by about the fifth round.
        std::vector<int> shown;
        for (int i = 0; i < steps; ++i) {
            t.RunFrames(3);
            shown.push_back(Shown());
        }
        return shown;
    }
    // Compares sprites by pointer. The result is -1 while the image holds none of the frames,
    // which is the case until a first step or a Stop has set one.
    int Shown() const {
        for (int i = 0; i < 4; ++i)
            if (image->sprite() == frames[size_t(i)]) return i;
        return -1;
    }
};

} // namespace

TEST(UGUISpriteAnimation, StartsOnlyWhenAutoPlaying) {
    Stage s;
    EXPECT_EQ(s.anim->ImageSource.get(), s.image);
    EXPECT_EQ(s.anim->FrameCount(), 4);
    EXPECT_FALSE(s.anim->IsPlaying);
    s.t.RunFrames(10);
    EXPECT_EQ(s.Shown(), -1);

    TestEngine t;
    auto* go = GameObject::Create("Auto");
    go->AddComponent<Image>();
    auto* a = go->AddComponent<UGUISpriteAnimation>();
    a->AutoPlay = true;
    // Direction and position are set wrong on purpose: an automatic start has to reset both, not
    // continue backwards from frame 2.
    a->Foward = false;
    a->mCurFrame = 2;
    t.RunFrames(1);
    EXPECT_TRUE(a->IsPlaying);
    EXPECT_TRUE(a->Foward);
    EXPECT_EQ(a->mCurFrame, 0);
}

TEST(UGUISpriteAnimation, StepsForwardsAndBackwardsOnceOrLooping) {
    struct Case {
        const char* name;
        bool loop, reverse;
        std::vector<int> shown;
        bool playingAfter;
    };
    // The first entry is 1 because Play sets no sprite; the image changes only when a step moves
    // on from frame 0. Running once, a step past either end stops the animation and leaves the
    // image alone, hence the repeated 3 forwards and the -1 backwards.
    const std::vector<Case> cases = {
        {"once forwards", false, false, {1, 2, 3, 3, 3}, false},
        {"looping forwards", true, false, {1, 2, 3, 0, 1}, true},
        {"looping backwards from 0", true, true, {3, 2, 1, 0, 3}, true},
        {"once backwards from 0", false, true, {-1, -1}, false},
    };
    for (const Case& c : cases) {
        Stage s;
        s.anim->Loop = c.loop;
        s.anim->Play();
        if (c.reverse) s.anim->PlayReverse();
        EXPECT_EQ(s.Steps(int(c.shown.size())), c.shown) << c.name;
        EXPECT_EQ(s.anim->IsPlaying, c.playingAfter) << c.name;
    }
}

TEST(UGUISpriteAnimation, FramesSizeTheImageAndTheRemainderIsDiscarded) {
    Stage s;
    s.anim->Play();
    s.t.RunFrames(2); // 0.2 s: not yet past 0.25 s
    EXPECT_EQ(s.Shown(), -1);
    s.t.RunFrames(1);
    EXPECT_EQ(s.Shown(), 1);
    // Frame 1 is (1 + 1) * 10 = 20 pixels wide, so the step has also resized the rectangle.
    EXPECT_FLOAT_EQ(s.image->rectTransform()->rect().width, 20);
    EXPECT_FLOAT_EQ(s.anim->mDelta, 0);
    s.t.RunFrames(2);
    EXPECT_EQ(s.Shown(), 1); // 0.3 s of the 0.1 s frames again before the next step
    s.t.RunFrames(1);
    EXPECT_EQ(s.Shown(), 2);
}

TEST(UGUISpriteAnimation, ControlsPauseResumeStopAndRewind) {
    Stage s;
    s.anim->Play();
    s.Steps(2);
    s.anim->Pause();
    // Nine frames would be three steps if the pause did not hold.
    s.t.RunFrames(9);
    EXPECT_EQ(s.Shown(), 2);
    s.anim->Resume();
    EXPECT_EQ(s.Steps(1), (std::vector<int>{3}));

    // Unlike Play, Stop puts frame 0 on the image at once.
    s.anim->Stop();
    EXPECT_EQ(s.Shown(), 0);
    EXPECT_FALSE(s.anim->IsPlaying);
    s.t.RunFrames(9);
    EXPECT_EQ(s.Shown(), 0);

    // Rewind has to undo the reverse direction and start playing; still going backwards, the next
    // step from 0 would not show 1.
    s.anim->PlayReverse();
    s.anim->Rewind();
    EXPECT_TRUE(s.anim->Foward);
    EXPECT_EQ(s.Steps(1), (std::vector<int>{1}));

    // Disabling stops at frame 0; enabling plays from it.
    s.anim->SetEnabled(false);
    EXPECT_EQ(s.Shown(), 0);
    EXPECT_FALSE(s.anim->IsPlaying);
    s.anim->SetEnabled(true);
    EXPECT_TRUE(s.anim->IsPlaying);
    EXPECT_EQ(s.Steps(1), (std::vector<int>{1}));

    s.anim->SetSprite(9); // outside the list: nothing changes
    EXPECT_EQ(s.Shown(), 1);
}

TEST(UGUISpriteAnimation, WithoutFramesNothingHappens) {
    Stage s;
    // With an empty list there is no frame 0 for Stop to show, so stepping and stopping must both
    // leave the image and the index as they were.
    s.anim->SpriteFrames.clear();
    s.anim->Play();
    s.t.RunFrames(10);
    s.anim->Stop();
    EXPECT_EQ(s.image->sprite(), nullptr);
    EXPECT_EQ(s.anim->mCurFrame, 0);
}
