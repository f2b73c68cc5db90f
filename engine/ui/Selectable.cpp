/*
 * Keeps pointer, press and selection flags for a control and turns them into one visible state,
 * shown as a tint, a sprite or an animation. The event handlers change a flag and call
 * EvaluateAndTransition, which works out the state and hands it to DoStateTransition; nothing is
 * shown while the component is inactive. Move events look for a neighbour, either assigned or
 * found by direction among the controls registered with UISystem. OnEnable and OnDisable add and
 * remove this control from that list, so the search depends on them being paired.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

#include "engine/assets/Sprite.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    if (interactable_ == on) return;
    // The flag changes before the selection is given up, so a state worked out in the meantime is
    // already Disabled.
    interactable_ = on;
    if (!on) {
        // A control switched off while selected gives the selection up.
        if (auto* es = EventSystem::current();
            es && es->currentSelectedGameObject() == gameObject())
            es->SetSelectedGameObject(nullptr);
    }
    EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const {
    // The control's own flag is not enough: the canvas groups around the object must allow
    // interaction too.
    return interactable_ && CanvasGroup::AllowsInteraction(gameObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The first match wins, so the order is the priority: a selected control being held shows
    // Pressed, and returns to Selected on release.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (isPointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    auto* es = EventSystem::current();
    // Refuses to start a second selection change from inside one that is still running.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

Image* Selectable::image() const {
    return dynamic_cast<Image*>(targetGraphic.get());
}

void Selectable::EvaluateAndTransition(bool instant) {
    if (!isActiveAndEnabled()) return;
    // Remembered so that RefreshState can tell when the answer changes.
    lastInteractable_ = IsInteractable();
    shown_ = currentSelectionState();
    DoStateTransition(shown_, instant);
}

void Selectable::RefreshState() {
    // A CanvasGroup can change interactability without any call on this control, so the answer is
    // compared with the last one shown. An unchanged answer starts no new fade.
    if (IsInteractable() != lastInteractable_) EvaluateAndTransition(false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    if (!isActiveAndEnabled()) return;
    switch (transition) {
    case Transition::None:
        break;
    case Transition::ColorTint: {
        Graphic* g = targetGraphic.get();
        if (!g) break;
        // Starts at the normal colour so that the pointer is valid even for a state the switch
        // does not list.
        const Color* c = &colors.normalColor;
        switch (state) {
        case SelectionState::Normal:
            c = &colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = &colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = &colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = &colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = &colors.disabledColor;
            break;
        }
        g->CrossFadeColor(*c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true,
                          true);
        break;
    }
    case Transition::SpriteSwap: {
        Image* img = image();
        if (!img) break;
        std::shared_ptr<Sprite> s;
        switch (state) {
        // The sprite stays null here, which removes the override and brings back the image's own
        // sprite.
        case SelectionState::Normal:
            break;
        case SelectionState::Highlighted:
            s = spriteState.highlightedSprite;
            break;
        case SelectionState::Pressed:
            s = spriteState.pressedSprite;
            break;
        case SelectionState::Selected:
            s = spriteState.selectedSprite;
            break;
        case SelectionState::Disabled:
            s = spriteState.disabledSprite;
            break;
        }
        img->SetOverrideSprite(s);
        break;
    }
    case Transition::Animation: {
        // Indexed by the numeric value of the state, so the order must match the SelectionState
        // enum.
        static const char* kNames[] = {"Normal", "Highlighted", "Pressed", "Selected", "Disabled"};
        // An animator without a state of that name is left as it is.
        if (auto* anim = GetComponent<Animator>(); anim && anim->HasState(kNames[int(state)]))
            anim->Play(kNames[int(state)], -1, 0);
        break;
    }
    }
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // Pressing a control selects it.
    if (IsInteractable() && navigation.mode != Navigation::Mode::None && e.eventSystem)
        e.eventSystem->SetSelectedGameObject(gameObject(), &e);
    // Recorded even when the control is not interactable; the Disabled test comes first, so the
    // press stays hidden unless interaction returns while the button is held.
    isPointerDown_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    isPointerDown_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransition(false);
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransition(false);
}

void Selectable::OnMove(AxisEventData& e) {
    Selectable* next = nullptr;
    // In explicit mode an empty slot means no move in that direction; there is no fallback to the
    // search.
    bool explicitMode = navigation.mode == Navigation::Mode::Explicit;
    switch (e.moveDir) {
    case MoveDirection::Left:
        next = explicitMode ? navigation.selectOnLeft.get() : FindSelectableOnLeft();
        break;
    case MoveDirection::Right:
        next = explicitMode ? navigation.selectOnRight.get() : FindSelectableOnRight();
        break;
    case MoveDirection::Up:
        next = explicitMode ? navigation.selectOnUp.get() : FindSelectableOnUp();
        break;
    case MoveDirection::Down:
        next = explicitMode ? navigation.selectOnDown.get() : FindSelectableOnDown();
        break;
    case MoveDirection::None:
        break;
    }
    if (next && next->isActiveAndEnabled() && next->IsInteractable()) {
        next->Select();
        // Marked as used only when there was somewhere to go.
        e.Use();
    }
}

namespace {
glm::vec3 CenterOf(const Selectable& s) {
    if (auto* rt = dynamic_cast<RectTransform*>(s.transform())) {
        auto c = rt->GetWorldCorners();
        // Corners 0 and 2 are opposite, so their midpoint is the middle of the rectangle whatever
        // its pivot or rotation.
        return (c[0] + c[2]) * 0.5f;
    }
    return s.transform()->position();
}
} // namespace

Selectable* Selectable::FindSelectable(glm::vec3 dir) const {
    // Normalising a zero vector would give NaN, and no comparison below would work.
    if (glm::length(dir) < 1e-6f) return nullptr;
    dir = glm::normalize(dir);
    glm::vec3 from = CenterOf(*this);
    Selectable* best = nullptr;
    float bestScore = -INFINITY;
    auto* ui = UISystem::CurrentOrNull();
    if (!ui) return nullptr;
    for (Selectable* s : ui->selectables()) {
        if (s == this || !s->isActiveAndEnabled() || !s->IsInteractable() ||
            s->navigation.mode == Navigation::Mode::None)
            continue;
        glm::vec3 v = CenterOf(*s) - from;
        float along = glm::dot(dir, v);
        // Drops controls behind or exactly level with this one. It also drops one with the same
        // centre, which would otherwise divide by zero in the score.
        if (along <= 0) continue;
        // Prefers near and straight ahead: the cosine over the distance.
        float score = along / glm::dot(v, v);
        // A control 100 straight ahead scores 100 / 10000 = 0.01, one 60 ahead and 60 aside 60 /
        // 7200, about 0.0083, so the farther but straighter one wins. On a tie the earlier one in
        // the list stays.
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

Selectable* Selectable::FindSelectableOnLeft() const {
    // Vertical mode closes the sideways directions to the search, as Horizontal mode closes up and
    // down.
    if (navigation.mode == Navigation::Mode::Vertical) return nullptr;
    // The direction turns with the control, so left means its own left rather than the world's.
    return FindSelectable(transform()->rotation() * glm::vec3(-1, 0, 0));
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == Navigation::Mode::Vertical) return nullptr;
    return FindSelectable(transform()->rotation() * glm::vec3(1, 0, 0));
}
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == Navigation::Mode::Horizontal) return nullptr;
    return FindSelectable(transform()->rotation() * glm::vec3(0, 1, 0));
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == Navigation::Mode::Horizontal) return nullptr;
    return FindSelectable(transform()->rotation() * glm::vec3(0, -1, 0));
}

void Selectable::Awake() {
    // A graphic that is already assigned is kept; only an empty slot takes the one on this object.
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    UISystem::Current().Register(this);
    // The object may have become the selected one while this component was off, so the flag is
    // taken from the event system.
    if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        hasSelection_ = true;
    isPointerDown_ = false;
    // Shown at once, so a control that appears does not fade in from an earlier colour.
    EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
    // The pointer is tested because the UI system may no longer exist at this point.
    if (auto* ui = UISystem::CurrentOrNull()) ui->Unregister(this);
    // Pointer and selection events may not reach a disabled control, so the flags are cleared
    // here. The look is then reset directly, because DoStateTransition does nothing on an inactive
    // component.
    isPointerInside_ = isPointerDown_ = hasSelection_ = false;
    // Back to the normal look, so a control shown again does not keep a stale tint.
    if (transition == Transition::ColorTint && targetGraphic)
        targetGraphic->CrossFadeColor(colors.normalColor * colors.colorMultiplier, 0, true, true);
    else if (transition == Transition::SpriteSwap && image())
        image()->SetOverrideSprite(nullptr);
}

void Selectable::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("interactable", interactable_);
    ar.Field("transition", transition);
    ar.Field("targetGraphic", targetGraphic);
    ar.Field("normalColor", colors.normalColor);
    ar.Field("highlightedColor", colors.highlightedColor);
    ar.Field("pressedColor", colors.pressedColor);
    ar.Field("selectedColor", colors.selectedColor);
    ar.Field("disabledColor", colors.disabledColor);
    ar.Field("colorMultiplier", colors.colorMultiplier);
    ar.Field("fadeDuration", colors.fadeDuration);
    ar.Field("highlightedSprite", spriteState.highlightedSprite);
    ar.Field("pressedSprite", spriteState.pressedSprite);
    ar.Field("selectedSprite", spriteState.selectedSprite);
    ar.Field("disabledSprite", spriteState.disabledSprite);
    // Only the mode is stored under this name; the four explicit neighbours follow as separate
    // fields beside it.
    ar.Field("navigation", navigation.mode);
    ar.Field("selectOnUp", navigation.selectOnUp);
    ar.Field("selectOnDown", navigation.selectOnDown);
    ar.Field("selectOnLeft", navigation.selectOnLeft);
    ar.Field("selectOnRight", navigation.selectOnRight);
}

} // namespace engine
