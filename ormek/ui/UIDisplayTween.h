#pragma once
// UIDisplayTween: how panels enter and leave: growing from small, sliding in from a side or
// fading, each with a matching fade of the panel's canvas group. Every operation first stops
// the panel's running animations and brings the panel back to its recorded default placement
// (ObjDefaultValue, taken the first time a panel is animated), so a show always ends where the
// panel was authored, however often it is interrupted.
//
//   UIDisplayTween::ShowScaleTween(panel->transform(), [] { ... }, engine::Ease::OutBack);
//
// Each returns the panel's main tween (the scale, move or fade it runs).
#include <functional>
#include <glm/glm.hpp>

#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
}

namespace ormek {

class ObjDefaultValue;

class UIDisplayTween {
public:
    using Callback = std::function<void()>;

    // Seconds of the shows and hides (the fades take 0.1 s longer).
    static inline float duration = 0.5f;
    // Where horizontal and vertical slides start or end (local position; the mirrored
    // side is the negation).
    static inline glm::vec3 outXPos{-1366, 0, 0};
    static inline glm::vec3 outYPos{0, 768, 0};

    // Scale 0.1 -> 1 at the default position, fading in.
    static engine::Tween ShowScaleTween(engine::Transform* uiTr, Callback callbackOnComplete = {},
                                        engine::Ease ease = engine::Ease::OutBack, float delay = 0);
    static engine::Tween ShowScaleTweenWithDuration(engine::Transform* uiTr, float tweenDuration,
                                                    Callback callbackOnComplete = {},
                                                    engine::Ease ease = engine::Ease::OutBack,
                                                    float delay = 0);
    // Scale down to 0.1 at the default position, fading out.
    static engine::Tween HideScaleTween(engine::Transform* uiTr, Callback callbackOnComplete = {},
                                        engine::Ease ease = engine::Ease::InBack, float delay = 0);
    // Show: slides in from outXPos (isLeft) or -outXPos to the default position. Hide: slides
    // out towards -outXPos (isLeft) or outXPos in 0.35 s.
    static engine::Tween ShowHorizontalTween(engine::Transform* uiTr, bool isShow,
                                             Callback callbackOnComplete = {}, bool isLeft = true,
                                             engine::Ease ease = engine::Ease::InOutBack,
                                             float delay = 0);
    // Show: slides in from outYPos (isTop) or -outYPos. Hide: slides out towards -outYPos
    // (isTop) or outYPos.
    static engine::Tween ShowVerticalTween(engine::Transform* uiTr, bool isShow,
                                           Callback callbackOnComplete = {}, bool isTop = true,
                                           engine::Ease ease = engine::Ease::InOutBack,
                                           float delay = 0);
    // Canvas-group alpha 0 -> 1 (show) or 1 -> 0 (hide) at the default placement.
    static engine::Tween ShowAlphaTween(engine::Transform* uiTr, bool isShow,
                                        Callback callbackOnComplete = {},
                                        engine::Ease ease = engine::Ease::InBack, float delay = 0,
                                        float tweenDuration = 0.35f);
    // One of the six shows (or the matching hides), picked at random, after 0.2 s.
    static engine::Tween ShowRandomTween(engine::Transform* uiTr, Callback callbackOnComplete = {});
    static engine::Tween HideRandomTween(engine::Transform* uiTr, Callback callbackOnComplete = {});

    // The show or hide that the random pick CHOICE (0..5) stands for: 0 scale, 1 from / to
    // the left, 2 top, 3 alpha, 4 right, 5 bottom.
    static engine::Tween ShowTweenOfChoice(engine::Transform* uiTr, int choice,
                                           Callback callbackOnComplete = {});
    static engine::Tween HideTweenOfChoice(engine::Transform* uiTr, int choice,
                                           Callback callbackOnComplete = {});

private:
    static ObjDefaultValue* Prepare(engine::Transform* uiTr);
    static void Fade(engine::Transform* uiTr, bool isShow, float delay, float tweenDuration);
};

} // namespace ormek
