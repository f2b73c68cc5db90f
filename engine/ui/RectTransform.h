#pragma once
// RectTransform: a transform that places a rectangle relative to its parent's rectangle.
//
// Anchors (normalised points of the parent's rectangle) say where the corners of this
// rectangle hang; sizeDelta is how much bigger than the anchor span it is, and
// anchoredPosition is the pivot's offset from the anchor reference point (the anchors
// interpolated by the pivot). The local position follows from these and the parent's
// rectangle, and is kept up to date whenever any of them changes, including the parent's
// size, so world positions can be read at any time. Moving the local position by hand (a
// tween, SetParent) moves the anchored position with it.
#include <array>
#include <glm/glm.hpp>

#include "engine/core/Rect.h"
#include "engine/core/Transform.h"

namespace engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    glm::vec3 anchoredPosition3D() const;
    // Offsets of the lower-left and upper-right corners from their anchors.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;

    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetAnchoredPosition3D(glm::vec3 v);
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Sets the size along AXIS, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors both corners to EDGE of the parent, INSET from it, with SIZE along that axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Anchors (0,0)-(1,1) with no offsets: the rectangle covers its parent.
    void Stretch();

    // This rectangle in its own local space (the pivot is the origin).
    Rect rect() const;
    // The rectangle it would have in a parent rectangle PARENT.
    Rect RectIn(const Rect& parent) const;
    // The parent's rectangle in the parent's local space; empty when the parent is no
    // RectTransform.
    Rect parentRect() const;
    RectTransform* parentRectTransform() const;
    // Corners in the order bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetLocalCorners() const;
    std::array<glm::vec3, 4> GetWorldCorners() const;

    // Re-derives the local position from the anchored position against the parent's current
    // rectangle, and passes a changed rectangle on to the children.
    void ApplyLayout();
    // The same for the whole subtree, whether or not anything changed.
    void ForceLayoutSubtree();

    void Awake() override;
    void OnEnable() override;
    void Serialize(PrefabArchive& archive) override;

protected:
    void OnTransformChanged() override;

private:
    glm::vec2 AnchorReference(const Rect& parent) const;
    void ApplyPosition();
    void PropagateIfChanged();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 sizeDelta_{100, 100};
    glm::vec2 anchoredPosition_{0};
    Rect lastRect_; // the rectangle the children were last placed against
    // The parent's RectTransform, remembered with the parent it was looked up for (by
    // instance id, so a replaced transform is never mistaken for the old one).
    mutable const Transform* cachedParent_ = nullptr;
    mutable int64_t cachedParentId_ = 0;
    mutable RectTransform* cachedParentRect_ = nullptr;
    bool applying_ = false; // the local position is being set from the anchored position
};

} // namespace engine
