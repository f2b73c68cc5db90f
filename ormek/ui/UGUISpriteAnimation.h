#pragma once
// UGUISpriteAnimation: plays a list of sprites on the image of its object, FPS frames a
// second, forwards or backwards, once or looping.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Image;
class Sprite;
} // namespace engine

namespace ormek {

class UGUISpriteAnimation : public engine::Behaviour {
public:
    engine::Ref<engine::Image> ImageSource;
    int32_t mCurFrame = 0;
    float mDelta = 0; // seconds since the last step
    float FPS = 5;
    std::vector<std::shared_ptr<engine::Sprite>> SpriteFrames;
    bool IsPlaying = false;
    bool Foward = true;
    bool AutoPlay = false;
    bool Loop = false;

    int FrameCount() const { return int(SpriteFrames.size()); }

    // From frame 0 forwards.
    void Play();
    // Backwards from the current frame.
    void PlayReverse();
    void Pause();
    void Resume();
    // Back to frame 0, shown, not playing.
    void Stop();
    // Back to frame 0, shown, playing forwards.
    void Rewind();
    // Shows frame IDX at the sprite's native size (ignored outside the frame list).
    void SetSprite(int idx);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Serialize(engine::PrefabArchive& archive) override;

private:
    void Finish(int frame);
};

} // namespace ormek
