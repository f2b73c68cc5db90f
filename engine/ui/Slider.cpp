/*
 * Turns presses, drags and arrow keys into a number and moves the fill and the handle to match.
 * Changes made through the setters and input end in Set, which clamps, stores, redraws and then
 * tells listeners. Pointer input first becomes a 0 to 1 fraction of the clickable rectangle, while
 * arrow keys step the value itself. Serialize touches the fields directly, so OnEnable passes the
 * loaded value through Set once more.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}
// Moving an end can move the value, and listeners hear of it. With range 0 to 10 and value 5,
// setting min to 20 gives 10, then setting max to 30 gives 20: two events.
void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool on) {
    wholeNumbers_ = on;
    Set(value_, true);
}

// The ends are ordered first because std::clamp is undefined when its low bound exceeds its high
// one; min may be larger than max here.
float Slider::ClampValue(float v) const {
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    float c = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(c) : c;
}

float Slider::value() const {
    return wholeNumbers_ ? std::round(value_) : value_;
}

// Equal ends give 0 instead of a division by zero. Swapped ends still work: min 10, max 0, value
// 7.5 gives -2.5 / -10 = 0.25.
float Slider::normalizedValue() const {
    if (std::abs(maxValue_ - minValue_) < 1e-12f) return 0;
    return std::clamp((value() - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(minValue_ + (maxValue_ - minValue_) * v);
}

void Slider::Set(float v, bool notify) {
    float c = ClampValue(v);
    bool changed = c != value_;
    value_ = c;
    // Redraws even when the value is unchanged, since a moved end shifts its fraction. Storing and
    // redrawing come before the event, so a listener that reads value() gets the new one.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(c);
}

void Slider::UpdateVisuals() {
    int a = axis();
    float n = normalizedValue();
    if (auto* fill = fillRect.get()) {
        auto* image = fill->GetComponent<Image>();
        if (image && image->type() == Image::Type::Filled) {
            image->SetFillAmount(n);
        } else {
            // Stretches the fill from its starting end through the anchors, leaving the other axis
            // alone. At n = 0.3, LeftToRight spans 0 to 0.3 and RightToLeft spans 0.7 to 1.
            glm::vec2 amin = fill->anchorMin(), amax = fill->anchorMax();
            amin[a] = 0;
            amax[a] = 1;
            if (reversed())
                amin[a] = 1 - n;
            else
                amax[a] = n;
            fill->SetAnchors(amin, amax);
        }
    }
    if (auto* handle = handleRect.get()) {
        glm::vec2 amin = handle->anchorMin(), amax = handle->anchorMax();
        amin[a] = amax[a] = reversed() ? 1 - n : n;
        handle->SetAnchors(amin, amax);
    }
}

// The rectangle whose length stands for the whole range; the handle's parent wins over the fill's.
// With neither, dragging does nothing.
RectTransform* Slider::ClickRect() const {
    if (handleRect && handleRect->parentRectTransform()) return handleRect->parentRectTransform();
    if (fillRect && fillRect->parentRectTransform()) return fillRect->parentRectTransform();
    return nullptr;
}

bool Slider::MayDrag(const PointerEventData& e) const {
    return isActiveAndEnabled() && IsInteractable() &&
           e.button == PointerEventData::InputButton::Left;
}

void Slider::UpdateDrag(const PointerEventData& e, const Camera* camera) {
    RectTransform* click = ClickRect();
    if (!click) return;
    Rect r = click->rect();
    float size = r.size()[axis()];
    if (size <= 0) return;
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*click, e.position, camera,
                                                                  &local))
        return;
    // Measures from the rectangle's corner instead of its pivot, then takes off the grab offset.
    // Width 200, pointer at 150 and offset 10 give 0.7, or 0.3 when reversed.
    local -= r.position();
    float v = std::clamp((local - offset_)[axis()] / size, 0.0f, 1.0f);
    SetNormalizedValue(reversed() ? 1 - v : v);
}

void Slider::OnPointerDown(PointerEventData& e) {
    if (!MayDrag(e)) return;
    Selectable::OnPointerDown(e);
    // Clears the offset of an earlier grab, which would otherwise shift a jump to the pressed
    // point.
    offset_ = {0, 0};
    // Grabbing the handle keeps the grab point under the pointer; elsewhere jumps there.
    RectTransform* handle = handleRect.get();
    if (handle && RectTransformUtility::RectangleContainsScreenPoint(*handle, e.position,
                                                                     e.enterEventCamera())) {
        glm::vec2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*handle, e.position,
                                                                     e.pressEventCamera(), &local))
            offset_ = local;
    } else {
        UpdateDrag(e, e.pressEventCamera());
    }
}

void Slider::OnDrag(PointerEventData& e) {
    if (!MayDrag(e)) return;
    UpdateDrag(e, e.pressEventCamera());
}

// Without the threshold, small pointer movements drag the slider too.
void Slider::OnInitializePotentialDrag(PointerEventData& e) {
    e.useDragThreshold = false;
}

void Slider::OnMove(AxisEventData& e) {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        Selectable::OnMove(e);
        return;
    }
    float step = wholeNumbers_ ? 1.0f : (maxValue_ - minValue_) * 0.1f;
    int sign = 0;
    bool horizontal = axis() == 0;
    if (horizontal && e.moveDir == MoveDirection::Left) sign = -1;
    if (horizontal && e.moveDir == MoveDirection::Right) sign = 1;
    if (!horizontal && e.moveDir == MoveDirection::Down) sign = -1;
    if (!horizontal && e.moveDir == MoveDirection::Up) sign = 1;
    // Moves across the slider's axis go to the base class.
    if (sign == 0) {
        Selectable::OnMove(e);
        return;
    }
    // Keeps the handle moving the way the key points: on a RightToLeft slider, Right lowers the
    // value. The event is used up even at the end of the range.
    if (reversed()) sign = -sign;
    SetValue(value() + float(sign) * step);
    e.Use();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    Set(value_, false);
}

void Slider::Serialize(PrefabArchive& ar) {
    Selectable::Serialize(ar);
    ar.Field("fillRect", fillRect);
    ar.Field("handleRect", handleRect);
    ar.Field("direction", direction_);
    ar.Field("minValue", minValue_);
    ar.Field("maxValue", maxValue_);
    ar.Field("wholeNumbers", wholeNumbers_);
    ar.Field("value", value_);
}

} // namespace engine
