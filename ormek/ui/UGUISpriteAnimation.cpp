/*
 * Steps through a sprite list on a timer and puts the current frame on the image found in Awake.
 * The play methods only set the frame, direction and running flag, which Update reads to advance.
 * Enabling the component starts playback, and disabling it goes back to frame 0.
 */
#include "ormek/ui/UGUISpriteAnimation.h"

#include "engine/assets/Sprite.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"

namespace ormek {

void UGUISpriteAnimation::Awake() {
    ImageSource = GetComponent<engine::Image>();
}

void UGUISpriteAnimation::Start() {
    if (AutoPlay) {
        Foward = true;
        mCurFrame = 0;
    }
    // Overrides the flag Play has set, so with AutoPlay off a playback begun by an earlier
    // OnEnable ends here.
    IsPlaying = AutoPlay;
}

void UGUISpriteAnimation::OnEnable() {
    Play();
}

void UGUISpriteAnimation::OnDisable() {
    Stop();
}

void UGUISpriteAnimation::Play() {
    mCurFrame = 0;
    IsPlaying = true;
    Foward = true;
}

void UGUISpriteAnimation::PlayReverse() {
    IsPlaying = true;
    Foward = false;
}

void UGUISpriteAnimation::Pause() {
    IsPlaying = false;
}

void UGUISpriteAnimation::Resume() {
    IsPlaying = true;
}

void UGUISpriteAnimation::Stop() {
    mCurFrame = 0;
    SetSprite(0);
    IsPlaying = false;
}

void UGUISpriteAnimation::Rewind() {
    mCurFrame = 0;
    SetSprite(0);
    IsPlaying = true;
    Foward = true;
}

void UGUISpriteAnimation::SetSprite(int idx) {
    // Also covers a missing image, so Stop can run without one.
    if (FrameCount() == 0 || idx < 0 || idx >= FrameCount() || !ImageSource) return;
    ImageSource->SetSprite(SpriteFrames[size_t(idx)]);
    ImageSource->SetNativeSize();
}

void UGUISpriteAnimation::Finish(int frame) {
    // The last frame shown stays the current one, so Resume or PlayReverse go on from it.
    mCurFrame = frame;
    IsPlaying = false;
}

void UGUISpriteAnimation::Update() {
    if (!IsPlaying || FrameCount() == 0) return;
    mDelta += engine::Time::deltaTime();
    // At 5 FPS a step needs more than 0.2 s. One Update moves by one frame at most.
    if (!(mDelta > 1.0f / FPS)) return;
    mDelta = 0;
    if (Foward) {
        ++mCurFrame;
        if (mCurFrame >= FrameCount()) {
            // With 4 frames, stepping on from frame 3 gives 4: looping wraps to 0, otherwise
            // playback ends on 3.
            if (!Loop) return Finish(FrameCount() - 1);
            mCurFrame = 0;
        }
    } else {
        --mCurFrame;
        if (mCurFrame < 0) {
            if (!Loop) return Finish(0);
            mCurFrame = FrameCount() - 1;
        }
    }
    SetSprite(mCurFrame);
}

void UGUISpriteAnimation::Serialize(engine::PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("FPS", FPS);
    ar.Field("SpriteFrames", SpriteFrames);
    ar.Field("Foward", Foward);
    ar.Field("AutoPlay", AutoPlay);
    ar.Field("Loop", Loop);
}

} // namespace ormek
