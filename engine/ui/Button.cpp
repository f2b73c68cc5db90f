/*
 * Turns a left click or a submit into onClick through Press, which checks that the button is
 * usable.
 */
#include "engine/ui/Button.h"

#include "engine/core/Prefab.h"

namespace engine {

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) {
    Press();
    // An onClick handler may have just disabled the button, so the check is repeated before
    // animating.
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    // Show the press briefly, then whatever state the control is in.
    DoStateTransition(SelectionState::Pressed, false);
    Invoke([this] { EvaluateAndTransition(false); }, colors.fadeDuration, "ButtonSubmitFade");
}

void Button::Serialize(PrefabArchive& ar) {
    Selectable::Serialize(ar);
}

} // namespace engine
