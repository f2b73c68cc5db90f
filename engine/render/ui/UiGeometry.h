#pragma once
// Triangles for UI graphics, in the local plane of a rectangle: simple (optionally keeping
// the sprite's aspect), nine-sliced and filled (horizontal, vertical, radial 90 / 180 / 360)
// images, and the quads of text. Pure geometry, so layout code and tests can use it headless;
// the renderer turns it into batches.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"

namespace engine::ui {

struct UiVertex {
    glm::vec2 position; // in the rectangle's plane
    glm::vec2 uv;
    Color color;
};

// Three vertices per triangle.
using UiTriangles = std::vector<UiVertex>;

enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

// Where a fill starts. Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90
// (corners): 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right. Radial180 and
// Radial360 (edges): 0 bottom, 1 left, 2 top, 3 right.
struct Fill {
    FillMethod method = FillMethod::Horizontal;
    int origin = 0;
    float amount = 1; // 0..1
    bool clockwise = true;
};

// UV rectangle (uMin, vMin, uMax, vMax).
using UvRect = glm::vec4;

void AddQuad(UiTriangles& out, const Rect& rect, const UvRect& uv, const Color& color);

// RECT filled by a sprite of SPRITESIZE pixels; with PRESERVEASPECT the picture keeps its
// proportions, centred in RECT.
void AddSimple(UiTriangles& out, const Rect& rect, const UvRect& uv, glm::vec2 spriteSize,
               bool preserveAspect, const Color& color);

// Nine slices: BORDER (left, bottom, right, top) in rectangle units keeps its size, the
// middle stretches. Borders larger than the rectangle shrink in proportion.
void AddSliced(UiTriangles& out, const Rect& rect, const UvRect& outer, const UvRect& inner,
               glm::vec4 border, bool fillCenter, const Color& color);

// The part of RECT that FILL shows.
void AddFilled(UiTriangles& out, const Rect& rect, const UvRect& uv, const Fill& fill,
               const Color& color);

// Sum of the triangles' areas, for tests and hit areas.
float Area(const UiTriangles& triangles);

} // namespace engine::ui
