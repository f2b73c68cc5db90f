/*
 * Animates panels in and out with tweens on their transform and canvas group. Each show or hide
 * ignores a null panel, calls Prepare to stop old tweens and get the recorded placement, sets a
 * starting pose and starts its main tween. Finish then adds ease, delay and the completion
 * callback to that tween. Scale and slide tweens run a separate Fade beside it, while
 * ShowAlphaTween uses the fade itself as the main tween.
 */
#include "ormek/ui/UIDisplayTween.h"

#include <cstdio>
#include <random>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "ormek/ui/GameObjectExtend.h"
#include "ormek/ui/ObjDefaultValue.h"

namespace ormek {

using engine::Ease;
using engine::Transform;
using engine::Tween;
using engine::Tweens;

namespace {

constexpr float kHorizontalHideSeconds = 0.35f;
constexpr float kRandomDelay = 0.2f;
constexpr float kRandomAlphaSeconds = 0.35f;
constexpr glm::vec3 kSmall{0.1f, 0.1f, 0.1f};
constexpr glm::vec3 kOne{1, 1, 1};

std::string VectorText(glm::vec3 v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", double(v.x), double(v.y), double(v.z));
    return text;
}

// The generator is seeded once, on first use. Both bounds are included, so the result is 0 to 5
// and must stay in step with the cases of the two OfChoice switches.
int PickChoice() {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 5)(generator);
}

// A move of the panel to POS: its anchored position when it is a UI rectangle, else its
// local position.
Tween MoveTo(Transform* uiTr, glm::vec3 pos, float seconds) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(uiTr))
        return Tweens::AnchorPos3D(rect, pos, seconds);
    return Tweens::LocalMove(uiTr, pos, seconds);
}

// The slides ignore the returned tween and hand out their own, so they rely on this copy acting on
// the same running animation.
Tween Finish(Tween tween, Ease ease, float delay, UIDisplayTween::Callback done) {
    tween.SetEase(ease).SetDelay(delay);
    if (done) tween.OnComplete(std::move(done));
    return tween;
}

} // namespace

// Must run before the caller moves or scales the panel, because the first call records the
// placement it finds as the default.
ObjDefaultValue* UIDisplayTween::Prepare(Transform* uiTr) {
    Tweens::Kill(uiTr);
    // The fade belongs to the panel's animation too: a hide must not race a running show.
    if (auto* group = uiTr->gameObject()->GetComponent<engine::CanvasGroup>()) Tweens::Kill(group);
    auto* defaults = GameObjectExtend::AddMissingComponent<ObjDefaultValue>(uiTr);
    // On an inactive panel the component has not woken yet.
    if (!defaults->recorded()) defaults->Record();
    return defaults;
}

void UIDisplayTween::Fade(Transform* uiTr, bool isShow, float delay, float tweenDuration) {
    auto* group = GameObjectExtend::AddMissingComponent<engine::CanvasGroup>(uiTr);
    // Set at once, even when a delay follows, so a panel waiting to be shown stays invisible until
    // its tween starts. A hide starts from full alpha even if it interrupts a half-finished show.
    group->alpha = isShow ? 0.0f : 1.0f;
    // With a duration of 0.5 and a delay of 0.2, the main tween ends at 0.7 s and the fade at 0.8
    // s. The completion callback hangs on the main tween and so does not wait for the fade.
    Tweens::Fade(group, isShow ? 1.0f : 0.0f, tweenDuration + 0.1f).SetDelay(delay);
}

Tween UIDisplayTween::ShowScaleTween(Transform* uiTr, Callback callbackOnComplete, Ease ease,
                                     float delay) {
    return ShowScaleTweenWithDuration(uiTr, duration, std::move(callbackOnComplete), ease, delay);
}

Tween UIDisplayTween::ShowScaleTweenWithDuration(Transform* uiTr, float tweenDuration,
                                                 Callback callbackOnComplete, Ease ease,
                                                 float delay) {
    if (!uiTr) return {};
    ObjDefaultValue* defaults = Prepare(uiTr);
    // An earlier slide may have left the panel off to one side, so it is put back before it grows.
    uiTr->SetLocalPosition(defaults->defaultLocalPos);
    uiTr->SetLocalScale(kSmall);
    Tween t = Finish(Tweens::Scale(uiTr, kOne, tweenDuration), ease, delay,
                     std::move(callbackOnComplete));
    Fade(uiTr, true, delay, tweenDuration);
    return t;
}

Tween UIDisplayTween::HideScaleTween(Transform* uiTr, Callback callbackOnComplete, Ease ease,
                                     float delay) {
    if (!uiTr) return {};
    ObjDefaultValue* defaults = Prepare(uiTr);
    uiTr->SetLocalPosition(defaults->defaultLocalPos);
    // No starting scale is set, so a hide that interrupts a show shrinks from the size reached so
    // far.
    Tween t =
        Finish(Tweens::Scale(uiTr, kSmall, duration), ease, delay, std::move(callbackOnComplete));
    Fade(uiTr, false, delay, duration);
    return t;
}

Tween UIDisplayTween::ShowHorizontalTween(Transform* uiTr, bool isShow, Callback callbackOnComplete,
                                          bool isLeft, Ease ease, float delay) {
    if (!uiTr) return {};
    ObjDefaultValue* defaults = Prepare(uiTr);
    // A scale hide leaves the panel at 0.1, so a slide has to restore full size first.
    uiTr->SetLocalScale(kOne);
    Tween t;
    if (isShow) {
        uiTr->SetLocalPosition(isLeft ? outXPos : -outXPos);
        // MoveTo animates the anchored position of a UI rectangle and the local position of
        // anything else, so the target must be the default recorded in the same coordinates.
        glm::vec3 home = defaults->rectTransform ? defaults->defaultAnchoredPosition3D
                                                 : defaults->defaultLocalPos;
        t = MoveTo(uiTr, home, duration);
    } else {
        // Goes on in the direction of the matching show: with isLeft the panel enters from x =
        // -1366 and leaves towards x = 1366. It starts from wherever the panel is now.
        t = Tweens::LocalMove(uiTr, isLeft ? -outXPos : outXPos, kHorizontalHideSeconds);
    }
    Finish(t, ease, delay, std::move(callbackOnComplete));
    Fade(uiTr, isShow, delay, duration);
    return t;
}

Tween UIDisplayTween::ShowVerticalTween(Transform* uiTr, bool isShow, Callback callbackOnComplete,
                                        bool isTop, Ease ease, float delay) {
    if (!uiTr) return {};
    ObjDefaultValue* defaults = Prepare(uiTr);
    uiTr->SetLocalScale(kOne);
    bool hasRect = bool(defaults->rectTransform);
    Tween t;
    if (isShow) {
        uiTr->SetLocalPosition(isTop ? outYPos : -outYPos);
        glm::vec3 home = hasRect ? defaults->defaultAnchoredPosition3D : defaults->defaultLocalPos;
        t = MoveTo(uiTr, home, duration);
        if (!hasRect) {
            std::string text = "ShowVerticalTween:" + VectorText(defaults->defaultLocalPos);
            // The caller's callback is moved out first because callbackOnComplete is then
            // overwritten by the wrapper that calls it. The text is captured by value, as the
            // wrapper runs only when the tween completes.
            Callback done = std::move(callbackOnComplete);
            callbackOnComplete = [text, done] {
                engine::Debug::LogError(text);
                if (done) done();
            };
        }
    } else {
        // With isTop the panel leaves towards y = -768. For a UI rectangle this is an anchored
        // position, unlike in the horizontal hide.
        t = MoveTo(uiTr, isTop ? -outYPos : outYPos, duration);
    }
    Finish(t, ease, delay, std::move(callbackOnComplete));
    Fade(uiTr, isShow, delay, duration);
    return t;
}

Tween UIDisplayTween::ShowAlphaTween(Transform* uiTr, bool isShow, Callback callbackOnComplete,
                                     Ease ease, float delay, float tweenDuration) {
    if (!uiTr) return {};
    ObjDefaultValue* defaults = Prepare(uiTr);
    // Restores the recorded scale, where the slides and the scale show use 1.
    uiTr->SetLocalScale(defaults->defaultLocalScale);
    uiTr->SetLocalPosition(defaults->defaultLocalPos);
    auto* group = GameObjectExtend::AddMissingComponent<engine::CanvasGroup>(uiTr);
    group->alpha = isShow ? 0.0f : 1.0f;
    return Finish(Tweens::Fade(group, isShow ? 1.0f : 0.0f, tweenDuration), ease, delay,
                  std::move(callbackOnComplete));
}

// A choice outside 0 to 4 falls to the default and acts as 5. The number means the same pairing in
// HideTweenOfChoice: 4 enters from x = 1366 and leaves towards x = -1366.
Tween UIDisplayTween::ShowTweenOfChoice(Transform* uiTr, int choice, Callback done) {
    switch (choice) {
    case 0:
        return ShowScaleTween(uiTr, std::move(done), Ease::OutBack, kRandomDelay);
    case 1:
        return ShowHorizontalTween(uiTr, true, std::move(done), true, Ease::InOutBack,
                                   kRandomDelay);
    case 2:
        return ShowVerticalTween(uiTr, true, std::move(done), true, Ease::InOutBack, kRandomDelay);
    case 3:
        return ShowAlphaTween(uiTr, true, std::move(done), Ease::InBack, kRandomDelay,
                              kRandomAlphaSeconds);
    case 4:
        return ShowHorizontalTween(uiTr, true, std::move(done), false, Ease::InOutBack,
                                   kRandomDelay);
    default:
        return ShowVerticalTween(uiTr, true, std::move(done), false, Ease::InOutBack, kRandomDelay);
    }
}

Tween UIDisplayTween::HideTweenOfChoice(Transform* uiTr, int choice, Callback done) {
    switch (choice) {
    case 0:
        return HideScaleTween(uiTr, std::move(done), Ease::InBack, kRandomDelay);
    case 1:
        return ShowHorizontalTween(uiTr, false, std::move(done), true, Ease::InOutBack,
                                   kRandomDelay);
    case 2:
        return ShowVerticalTween(uiTr, false, std::move(done), true, Ease::InOutBack, kRandomDelay);
    case 3:
        return ShowAlphaTween(uiTr, false, std::move(done), Ease::InBack, kRandomDelay,
                              kRandomAlphaSeconds);
    case 4:
        return ShowHorizontalTween(uiTr, false, std::move(done), false, Ease::InOutBack,
                                   kRandomDelay);
    default:
        return ShowVerticalTween(uiTr, false, std::move(done), false, Ease::InOutBack,
                                 kRandomDelay);
    }
}

Tween UIDisplayTween::ShowRandomTween(Transform* uiTr, Callback callbackOnComplete) {
    return ShowTweenOfChoice(uiTr, PickChoice(), std::move(callbackOnComplete));
}

// Picks anew without regard to the show, so a panel that slid in may fade out. This works because
// each hide sets the pose it needs.
Tween UIDisplayTween::HideRandomTween(Transform* uiTr, Callback callbackOnComplete) {
    return HideTweenOfChoice(uiTr, PickChoice(), std::move(callbackOnComplete));
}

} // namespace ormek
