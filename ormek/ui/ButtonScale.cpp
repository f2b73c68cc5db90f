/*
 * Press and release both end in ScaleTo, which tweens the transform towards the pressed scale or
 * the one Start captured.
 */
#include "ormek/ui/ButtonScale.h"

#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"

namespace ormek {

void ButtonScale::Start() {
    // Read once, so a scale set by other code later is replaced on release.
    oldScale = transform()->localScale();
    m_button = GetComponent<engine::Button>();
}

void ButtonScale::OnPointerDown(engine::PointerEventData&) {
    ScaleTo(pressed);
}

void ButtonScale::OnPointerUp(engine::PointerEventData&) {
    ScaleTo(oldScale);
}

void ButtonScale::ScaleTo(glm::vec3 target) {
    // An object without a Button still animates.
    if (m_button && !m_button->IsInteractable()) return;
    // A release during the press animation turns it round instead of racing it.
    tween_.Kill();
    tween_ = engine::Tweens::Scale(transform(), target, duration).SetEase(ease);
}

void ButtonScale::Serialize(engine::PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("hover", hover);
    ar.Field("pressed", pressed);
    ar.Field("duration", duration);
    ar.Field("ease", ease);
}

} // namespace ormek
