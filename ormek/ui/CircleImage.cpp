/*
 * Builds a disc or ring mesh and answers pointer hits from the same edge points. PopulateMesh
 * stores those points in two vectors and the settings it used in built_. The settings are public
 * fields written without setters, so RebuildIfChanged finds changes by comparing them with built_,
 * both on each update and before a hit test. The hit test then counts edge crossings over the
 * stored points.
 */
#include "ormek/ui/CircleImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/Sprite.h"
#include "engine/core/Prefab.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace ormek {

namespace {

// Even-odd crossings of a ray from P towards +x with the closed polygon POINTS.
int Crossings(const std::vector<glm::vec3>& points, glm::vec2 p) {
    int count = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        glm::vec2 a = points[i], b = points[(i + 1) % points.size()];
        // The half-open range counts a corner lying exactly at p.y once, not twice. Horizontal
        // edges never span, so the division below cannot be by zero.
        bool spans = (a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y);
        if (!spans) continue;
        // For a = (0,0), b = (4,2) and p = (1,1) the edge is met at x = 2, right of p, and counts.
        float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x > p.x) ++count;
    }
    return count;
}

} // namespace

void CircleImage::Update() {
    // A rectangle squeezed below zero width gives a negative bound; the ring then has no
    // width rather than a negative one (and std::clamp would be handed bounds out of order).
    if (auto* rt = rectTransform())
        thickness = std::max(0.0f, std::min(thickness, rt->rect().width * 0.5f));
    // Must follow the limit above, so that the ring is built from the reduced thickness.
    RebuildIfChanged();
}

void CircleImage::RebuildIfChanged() {
    if (Built{fillPercent, thickness, fill, segements} != built_) SetVerticesDirty();
}

void CircleImage::PopulateMesh(engine::VertexHelper& vh) {
    vh.Clear();
    innerVertices.clear();
    outterVertices.clear();
    // Stored before the early return; otherwise a segment count of 0 would mark the mesh dirty on
    // every update.
    built_ = {fillPercent, thickness, fill, segements};
    auto* rt = rectTransform();
    if (!rt || segements <= 0) return;

    const float degreeDelta = 2 * std::numbers::pi_v<float> / float(segements);
    // Rounds down: 20 segments at 0.33 give 6.
    const int curSegements = int(float(segements) * fillPercent);
    const engine::Rect r = rt->rect();
    const float side = std::min(r.width, r.height);
    // Vertices are relative to the pivot, which is the circle's centre. A pivot x of 0.5 and a
    // shorter side of 100 give radius 50.
    const float outerRadius = rt->pivot().x * side;
    const float innerRadius = outerRadius - thickness;

    glm::vec4 uv = overrideSprite() ? overrideSprite()->GetOuterUV() : glm::vec4(0);
    glm::vec2 uvCenter{(uv.x + uv.z) / 2, (uv.y + uv.w) / 2};
    glm::vec2 uvScale =
        side != 0 ? glm::vec2((uv.z - uv.x) / side, (uv.w - uv.y) / side) : glm::vec2(0);
    engine::Color32 colour(color());
    auto add = [&](glm::vec3 pos) {
        engine::UIVertex v;
        v.position = pos;
        v.normal = glm::vec3(0);
        v.tangent = glm::vec4(0);
        v.color = colour;
        // The centre takes the middle of the sprite's UV rectangle; with side 100, x = 50 lands on
        // its right edge.
        v.uv0 = glm::vec4(uvCenter + glm::vec2(pos) * uvScale, 0, 0);
        vh.AddVert(v);
    };
    auto at = [](float angle, float radius) {
        return glm::vec3(std::cos(angle) * radius, std::sin(angle) * radius, 0);
    };
    const bool closed = fillPercent == 1;

    if (fill) {
        add(glm::vec3(0));
        float angle = 0;
        for (int i = 1; i <= curSegements; ++i) {
            glm::vec3 p = at(angle, outerRadius);
            add(p);
            outterVertices.push_back(p);
            angle += degreeDelta;
        }
        // Vertex 0 is the centre and the rim points start at 1, so the closing triangle joins the
        // last rim point to vertex 1.
        for (int k = 1; k < curSegements; ++k)
            vh.AddTriangle(k, 0, k + 1);
        if (closed && curSegements > 0) vh.AddTriangle(curSegements, 0, 1);
    } else {
        float angle = 0;
        for (int i = 0; i < curSegements; ++i) {
            glm::vec3 inner = at(angle, innerRadius), outer = at(angle, outerRadius);
            add(inner);
            innerVertices.push_back(inner);
            add(outer);
            outterVertices.push_back(outer);
            angle += degreeDelta;
        }
        // Inner points have even indices and outer points odd ones; k = 0 gives triangles 1,0,3
        // and 0,2,3.
        for (int k = 0; k + 1 < curSegements; ++k) {
            vh.AddTriangle(2 * k + 1, 2 * k, 2 * k + 3);
            vh.AddTriangle(2 * k, 2 * k + 2, 2 * k + 3);
        }
        const int n = 2 * curSegements;
        if (closed && curSegements > 0) {
            vh.AddTriangle(n - 1, n - 2, 1);
            vh.AddTriangle(n - 2, 0, 1);
        }
    }
}

bool CircleImage::IsRaycastLocationValid(glm::vec2 screen,
                                         const engine::Camera* eventCamera) const {
    if (!overrideSprite()) return true;
    auto* rt = rectTransform();
    if (!rt) return false;
    // The outline is that of the mesh as it stands now, even before it was first drawn.
    auto* self = const_cast<CircleImage*>(this);
    self->RebuildIfChanged();
    self->mesh();
    glm::vec2 local;
    if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screen, eventCamera,
                                                                          &local))
        return false;
    // In a ring's hole the ray leaves through both outlines, giving 2 and no hit; inside the band
    // an odd count remains. A disc has no inner points, so that call adds 0.
    int count = Crossings(innerVertices, local) + Crossings(outterVertices, local);
    return count % 2 == 1;
}

void CircleImage::Serialize(engine::PrefabArchive& ar) {
    BaseImage::Serialize(ar);
    ar.Field("fillPercent", fillPercent);
    ar.Field("fill", fill);
    ar.Field("thickness", thickness);
    ar.Field("segements", segements);
}

} // namespace ormek
