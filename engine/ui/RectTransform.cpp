/*
 * Turns anchors, pivot, size delta and anchored position into a local position, and keeps the
 * children placed against the result. The setters store their values and call ApplyLayout, which
 * moves this rectangle and goes down into the children only when its own rectangle changed. A
 * position set through the Transform takes the opposite path: OnTransformChanged solves for the
 * anchored position instead. The applying_ flag keeps the two directions apart, and lastRect_ ends
 * the recursion.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"

namespace engine {

// A null cast result is cached as well, so a parent that is a plain Transform is not cast again on
// every call.
RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = parent();
    if (!p) return nullptr;
    if (p != cachedParent_ || p->GetInstanceID() != cachedParentId_) {
        cachedParent_ = p;
        cachedParentId_ = p->GetInstanceID();
        cachedParentRect_ = dynamic_cast<RectTransform*>(p);
    }
    return cachedParentRect_;
}

Rect RectTransform::parentRect() const {
    auto* p = parentRectTransform();
    return p ? p->rect() : Rect();
}

// Nothing is stored here: each call climbs through the RectTransform ancestors, so the answer
// follows their current fields.
Rect RectTransform::rect() const {
    return RectIn(parentRect());
}

Rect RectTransform::RectIn(const Rect& pr) const {
    // With a parent 800 wide, anchors 0 to 1 and a size delta of -20, the width is 780; a pivot of
    // 0.5 then puts the left edge at -390.
    glm::vec2 size = pr.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
    // With a parent spanning -400 to 400, anchors 0.25 and 0.75 and pivot 0, the reference is -400
    // + 800 * 0.25 = -200.
    return parent.min() + parent.size() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

glm::vec3 RectTransform::anchoredPosition3D() const {
    return {anchoredPosition_.x, anchoredPosition_.y, localPosition().z};
}

glm::vec2 RectTransform::offsetMin() const {
    return anchoredPosition_ - sizeDelta_ * pivot_;
}
glm::vec2 RectTransform::offsetMax() const {
    return anchoredPosition_ + sizeDelta_ * (glm::vec2(1) - pivot_);
}

void RectTransform::ApplyPosition() {
    glm::vec2 xy = AnchorReference(parentRect()) + anchoredPosition_;
    glm::vec3 lp = localPosition();
    if (lp.x != xy.x || lp.y != xy.y) {
        // The flag makes OnTransformChanged ignore this write; without it the anchored position
        // would be derived again from the position it has just produced.
        applying_ = true;
        SetLocalPosition({xy.x, xy.y, lp.z});
        applying_ = false;
    }
}

void RectTransform::PropagateIfChanged() {
    Rect r = rect();
    // Children depend on this rectangle in local space, not on where it stands, so a plain move
    // ends here while a new size or pivot goes on.
    if (r == lastRect_) return;
    lastRect_ = r;
    if (!gameObject()) return;
    for (auto& child : gameObject()->children())
        if (auto* rt = dynamic_cast<RectTransform*>(child->transform())) rt->ApplyLayout();
}

void RectTransform::ApplyLayout() {
    ApplyPosition();
    PropagateIfChanged();
}

void RectTransform::ForceLayoutSubtree() {
    ApplyPosition();
    // Recorded without a comparison, so that a later ApplyLayout compares with the rectangle the
    // children were placed against in this pass.
    lastRect_ = rect();
    if (!gameObject()) return;
    for (auto& child : gameObject()->children())
        if (auto* rt = dynamic_cast<RectTransform*>(child->transform())) rt->ForceLayoutSubtree();
}

void RectTransform::OnTransformChanged() {
    if (applying_) return;
    // The local position moved by other means (a tween, SetParent, a prefab read): keep it
    // and derive the anchored position from it.
    glm::vec3 lp = localPosition();
    // The inverse of ApplyPosition. After a change of parent the reference comes from the new
    // parent, whose size may also alter this rectangle, hence the propagation that follows.
    anchoredPosition_ = glm::vec2(lp) - AnchorReference(parentRect());
    PropagateIfChanged();
}

// Entering a scene (a prefab instance attached under a parent) places the rectangle against
// its new parent, with the anchored position as the truth.
void RectTransform::Awake() {
    ApplyLayout();
}
void RectTransform::OnEnable() {
    ApplyLayout();
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    anchorMin_ = v;
    ApplyLayout();
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    anchorMax_ = v;
    ApplyLayout();
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    ApplyLayout();
}
void RectTransform::SetPivot(glm::vec2 v) {
    pivot_ = v;
    ApplyLayout();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    sizeDelta_ = v;
    ApplyLayout();
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    anchoredPosition_ = v;
    ApplyLayout();
}
void RectTransform::SetAnchoredPosition3D(glm::vec3 v) {
    anchoredPosition_ = {v.x, v.y};
    glm::vec3 lp = localPosition();
    if (lp.z != v.z) {
        // ApplyPosition keeps the existing z, so depth is written separately. The old x and y go
        // along with it, and the flag stops them from overwriting the new anchored position.
        applying_ = true;
        SetLocalPosition({lp.x, lp.y, v.z});
        applying_ = false;
    }
    ApplyLayout();
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    // Moves the lower-left corner and leaves offsetMax alone. With pivot 0.5, position 0 and size
    // 100, raising offsetMin from -50 to -30 gives size 80 and position 10, so offsetMax is still
    // 50.
    glm::vec2 offset = v - offsetMin();
    sizeDelta_ -= offset;
    anchoredPosition_ += offset * (glm::vec2(1) - pivot_);
    ApplyLayout();
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    glm::vec2 offset = v - offsetMax();
    sizeDelta_ += offset;
    anchoredPosition_ += offset * pivot_;
    ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = int(axis);
    Rect pr = parentRect();
    // Solves the size formula of RectIn for the delta: 300 wanted in an 800 wide parent with
    // anchors 0 and 1 gives -500.
    sizeDelta_[i] = size - pr.size()[i] * (anchorMax_[i] - anchorMin_[i]);
    ApplyLayout();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    bool end = edge == Edge::Top || edge == Edge::Right;
    float anchor = end ? 1.0f : 0.0f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // For the right edge with inset 10, size 100 and pivot 0.5 this is -10 - 50 = -60, which
    // leaves the far side 10 short of the parent's edge.
    anchoredPosition_[axis] =
        end ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
    ApplyLayout();
}

void RectTransform::Stretch() {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    sizeDelta_ = {0, 0};
    anchoredPosition_ = {0, 0};
    ApplyLayout();
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
    Rect r = rect();
    return {glm::vec3(r.xMin(), r.yMin(), 0), glm::vec3(r.xMin(), r.yMax(), 0),
            glm::vec3(r.xMax(), r.yMax(), 0), glm::vec3(r.xMax(), r.yMin(), 0)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    auto c = GetLocalCorners();
    glm::mat4 m = localToWorldMatrix();
    for (auto& p : c)
        p = glm::vec3(m * glm::vec4(p, 1));
    return c;
}

void RectTransform::Serialize(PrefabArchive& ar) {
    Transform::Serialize(ar);
    ar.Field("anchorMin", anchorMin_);
    ar.Field("anchorMax", anchorMax_);
    ar.Field("pivot", pivot_);
    ar.Field("sizeDelta", sizeDelta_);
    if (ar.reading()) {
        // Insets are a convenient way to write stretched rectangles.
        if (ar.node().contains("offsetMin") || ar.node().contains("offsetMax")) {
            // Both start from the offsets implied by the fields read so far, since one of the two
            // may be absent. The pivot has to be read before this.
            glm::vec2 omin = offsetMin(), omax = offsetMax();
            ar.Field("offsetMin", omin);
            ar.Field("offsetMax", omax);
            sizeDelta_ = omax - omin;
            anchoredPosition_ = omin + sizeDelta_ * pivot_;
        }
    }
    ar.Field("anchoredPosition", anchoredPosition_);
    // Reading fills the fields without the setters, so the layout is applied once, after the last
    // of them.
    if (ar.reading()) ApplyLayout();
}

} // namespace engine
