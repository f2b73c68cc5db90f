/*
 * Moves the content's anchored position in response to drags, the wheel and a LateUpdate step that
 * adds spring and glide. UpdateBounds measures view and content in the view's local space, and
 * CalculateOffset uses those stored bounds to tell how far a proposed move must be corrected, so
 * the bounds have to be fresh before it is called. OnBeginDrag records the start that OnDrag
 * measures from. LateUpdate samples the velocity during a drag, spends it afterwards, and compares
 * with the previously recorded state to decide whether listeners are told.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

// Critically damped spring towards TARGET (the usual game smoothing formula).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // The floor keeps omega finite when the smoothing time is zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot.
    if ((target - current > 0) == (out > target)) {
        // Equal answers mean the target was passed: rising from 0 to 10 with a result of 11 makes
        // both tests true, falling from 10 to 0 with a result of -1 makes both false.
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

// How far content pulled OVER past an edge shows: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    // Pulling 100 past the edge of a 100 wide view shows about 35.5. The result approaches the
    // view size without reaching it, and keeps the sign of the pull.
    return (1 - (1 / ((std::abs(over) * 0.55f / viewSize) + 1))) * viewSize *
           (over < 0 ? -1.0f : 1.0f);
}

} // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (viewport) return viewport.get();
    return dynamic_cast<RectTransform*>(transform());
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = ViewRect();
    if (!view) return;
    Rect vr = view->rect();
    viewBounds_ = {vr.min(), vr.max()};
    if (!content) {
        contentBounds_ = {};
        return;
    }
    // The content's corners seen from the viewport.
    auto corners = content->GetWorldCorners();
    // The limits start inside out, so the first corner replaces both.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (auto& c : corners) {
        // Going through world space allows for rotation, scale and objects in between; a rotated
        // content is represented by the upright box around its corners.
        glm::vec2 p(view->InverseTransformPoint(c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Bounds b{lo, hi};
    // Content smaller than the view counts as view-sized, placed by the content's pivot, so
    // it rests against the edge its pivot points to.
    glm::vec2 excess = viewBounds_.size() - b.size();
    glm::vec2 pivot = content->pivot();
    for (int a = 0; a < 2; ++a)
        if (excess[a] > 0) {
            // With a view 100 high, content 60 high and pivot 1, the excess of 40 all goes below:
            // the top stays where it is and the bottom drops by 40.
            b.min[a] -= excess[a] * pivot[a];
            b.max[a] += excess[a] * (1 - pivot[a]);
        }
    contentBounds_ = b;
}

// Returns the correction to add to a move of DELTA. With the view at 0 to 100 and content at 0 to
// 200, a move of 20 opens a gap at the low end and gives -20; a move of -120 opens one at the high
// end and gives 20. The padding in UpdateBounds keeps both gaps from being open at once.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset{0};
    if (movementType == MovementType::Unrestricted) return offset;
    glm::vec2 lo = contentBounds_.min, hi = contentBounds_.max;
    bool enabled[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
        if (!enabled[a]) continue;
        lo[a] += delta[a];
        hi[a] += delta[a];
        float maxOffset = viewBounds_.max[a] - hi[a];
        float minOffset = viewBounds_.min[a] - lo[a];
        if (minOffset < -0.001f)
            offset[a] = minOffset;
        else if (maxOffset > 0.001f)
            offset[a] = maxOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 p) {
    if (!content) return;
    glm::vec2 cur = content->anchoredPosition();
    // A switched-off axis keeps its current coordinate, so drag, wheel and spring code need not
    // filter their results.
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p != cur) {
        content->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    velocity_ = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content)
        return;
    UpdateBounds();
    // The conversion writes only when it succeeds, so the start needs a value beforehand.
    pointerStart_ = {0, 0};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(*ViewRect(), e.position,
                                                             e.pressEventCamera(), &pointerStart_);
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() ||
        !content)
        return;
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*ViewRect(), e.position,
                                                                  e.pressEventCamera(), &local))
        return;
    UpdateBounds();
    // Measured from the start of the drag rather than added up per event, so the content finds its
    // place under the pointer again after being held at an edge.
    glm::vec2 position = contentStart_ + (local - pointerStart_);
    glm::vec2 offset = CalculateOffset(position - content->anchoredPosition());
    // The correction first puts the content exactly on the edge. Elastic movement then gives part
    // of the pull back: subtracting the damped value of a negative offset moves it outward again.
    position += offset;
    if (movementType == MovementType::Elastic) {
        for (int a = 0; a < 2; ++a)
            if (offset[a] != 0) position[a] -= RubberDelta(offset[a], viewBounds_.size()[a]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // The velocity is left alone, for LateUpdate to glide on.
    dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    UpdateBounds();
    glm::vec2 delta = e.scrollDelta;
    // Wheel up shows what is above: the content moves down.
    delta.y *= -1;
    if (vertical && !horizontal) {
        // With one axis enabled, the stronger wheel direction drives it, so an ordinary vertical
        // wheel also scrolls a horizontal list.
        if (std::abs(delta.x) > std::abs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::abs(delta.y) > std::abs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    glm::vec2 position = content->anchoredPosition() + delta * scrollSensitivity;
    // Only clamped movement is held at the edge here; elastic content may be pushed past it and is
    // drawn back by LateUpdate.
    if (movementType == MovementType::Clamped)
        position += CalculateOffset(position - content->anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    UpdateBounds();
    // Unscaled time keeps the motion independent of the game's time scale.
    float dt = Time::unscaledDeltaTime();
    glm::vec2 offset = CalculateOffset({0, 0});
    if (!dragging_ && (offset != glm::vec2(0) || velocity_ != glm::vec2(0)) && dt > 0) {
        glm::vec2 position = content->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            // The spring has priority on an axis that is out of bounds, whether or not inertia is
            // on. Its target is the current position plus the correction, which is the edge
            // itself.
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity_[a];
                position[a] =
                    SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
                if (std::abs(speed) < 1) speed = 0;
                velocity_[a] = speed;
            } else if (inertia) {
                // The power makes the slowdown independent of the frame rate: two steps of half a
                // second lose as much as one of a whole second.
                velocity_[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity_[a]) < 1) velocity_[a] = 0;
                position[a] += velocity_[a] * dt;
            } else {
                velocity_[a] = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            offset = CalculateOffset(position - content->anchoredPosition());
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0 && hasPrev_) {
        glm::vec2 v = (content->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the latest speed to even out jerky input: a frame of 0.02 s takes a fifth
        // of the new value, one of 0.1 s or more takes all of it.
        velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10);
    }
    if (!hasPrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        content->anchoredPosition() != prevPosition_) {
        // The first pass after OnEnable has nothing to compare with, so it records the state
        // without telling listeners.
        bool notify = hasPrev_;
        // Recorded before the call, so content moved by a listener counts as a change on the next
        // pass.
        UpdatePrevData();
        if (notify) onValueChanged.Invoke(normalizedPosition());
    }
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content ? content->anchoredPosition() : glm::vec2(0);
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

glm::vec2 ScrollRect::normalizedPosition() {
    UpdateBounds();
    glm::vec2 out{0};
    for (int a = 0; a < 2; ++a) {
        // With the view at 0 to 100 and content at -50 to 150, 100 units are hidden and 50 of them
        // lie below, giving 0.5. Content that fits has no range to divide by and reports one of
        // the ends.
        float hidden = contentBounds_.size()[a] - viewBounds_.size()[a];
        if (hidden <= 0)
            out[a] = viewBounds_.min[a] > contentBounds_.min[a] ? 1.0f : 0.0f;
        else
            out[a] = (viewBounds_.min[a] - contentBounds_.min[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalized(float value, int axis) {
    if (!content) return;
    UpdateBounds();
    float hidden = contentBounds_.size()[axis] - viewBounds_.size()[axis];
    // The inverse of normalizedPosition: a value of 0.25 with 100 units hidden wants the content
    // to start 25 below the view's minimum.
    float wantMin = viewBounds_.min[axis] - value * hidden;
    float shift = wantMin - contentBounds_.min[axis];
    if (std::abs(shift) <= 0.01f) return;
    // The shift is in viewport space; content anchored positions are in its parent's space.
    RectTransform* view = ViewRect();
    glm::vec3 dirView(0);
    dirView[axis] = shift;
    // The zero w makes this a direction: rotation and scale apply, translation does not.
    glm::vec4 world = view->localToWorldMatrix() * glm::vec4(dirView, 0);
    Transform* parent = content->parent();
    glm::vec3 local = parent ? glm::vec3(parent->worldToLocalMatrix() * world) : glm::vec3(world);
    glm::vec2 p = content->anchoredPosition() + glm::vec2(local);
    // Written directly rather than through SetContentAnchoredPosition, so an axis closed to
    // dragging can still be set from code.
    content->SetAnchoredPosition(p);
    velocity_[axis] = 0;
    UpdateBounds();
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    // The first call refreshes the bounds after moving, and the second measures from the moved
    // content.
    SetNormalized(p.x, 0);
    SetNormalized(p.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    SetNormalized(v, 0);
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalized(v, 1);
}

void ScrollRect::OnEnable() {
    // Changes made while disabled are taken as the new starting point, not reported.
    hasPrev_ = false;
}
void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {0, 0};
}

void ScrollRect::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("content", content);
    ar.Field("viewport", viewport);
    ar.Field("horizontal", horizontal);
    ar.Field("vertical", vertical);
    ar.Field("movementType", movementType);
    ar.Field("elasticity", elasticity);
    ar.Field("inertia", inertia);
    ar.Field("decelerationRate", decelerationRate);
    ar.Field("scrollSensitivity", scrollSensitivity);
}

} // namespace engine
