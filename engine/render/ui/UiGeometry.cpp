/*
 * Appends coloured, textured triangles to a caller's list without clearing it, so several graphics
 * can share one list. Simple images, nine-slice cells and straight fills reduce to rectangles that
 * go through AddQuad, which drops those without a positive size. Radial fills instead build a fan
 * around a centre point, taking texture coordinates from each vertex's place in the full
 * rectangle. Nothing is kept between calls, and the order of the calls matters only for the order
 * of triangles in the list.
 */
#include "engine/render/ui/UiGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

glm::vec2 UvAt(const Rect& rect, const UvRect& uv, glm::vec2 p) {
    // The lower bound on the size avoids dividing by zero when the rectangle is flat on an axis.
    glm::vec2 t = (p - rect.min()) / glm::max(rect.size(), glm::vec2(1e-6f));
    return {uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y};
}

void Triangle(UiTriangles& out, const Rect& rect, const UvRect& uv, const Color& c, glm::vec2 a,
              glm::vec2 b, glm::vec2 d) {
    out.push_back({a, UvAt(rect, uv, a), c});
    out.push_back({b, UvAt(rect, uv, b), c});
    out.push_back({d, UvAt(rect, uv, d), c});
}

// How far a ray from P (inside or on the edge of RECT) goes before it leaves RECT.
float ExitDistance(const Rect& rect, glm::vec2 p, glm::vec2 d) {
    float t = 1e30f;
    for (int k = 0; k < 2; ++k) {
        // A ray parallel to this axis never reaches its edges, and dividing by a tiny component
        // would give a useless distance.
        if (std::abs(d[k]) < 1e-7f) continue;
        float edge = d[k] > 0 ? rect.max()[k] : rect.min()[k];
        t = std::min(t, (edge - p[k]) / d[k]);
    }
    return std::max(0.0f, t);
}

// Expects a rectangle of positive size, which AddFilled has checked. Angles are in degrees,
// counter-clockwise from +x.
void AddRadial(UiTriangles& out, const Rect& rect, const UvRect& uv, const Fill& fill,
               const Color& color) {
    // Centre, the clockwise start direction and the angle swept, per method and origin.
    glm::vec2 lo = rect.min(), hi = rect.max(), mid = rect.center();
    // Wraps any origin into 0..3; the second step is needed because % keeps the sign, so -1
    // becomes 3.
    int o = ((fill.origin % 4) + 4) % 4;
    glm::vec2 centre;
    float start, total;
    if (fill.method == FillMethod::Radial90) {
        const glm::vec2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        centre = corners[o];
        start = 90.0f - 90.0f * float(o);
        total = 90;
    } else if (fill.method == FillMethod::Radial180) {
        const glm::vec2 edges[4] = {{mid.x, lo.y}, {lo.x, mid.y}, {mid.x, hi.y}, {hi.x, mid.y}};
        centre = edges[o];
        start = 180.0f - 90.0f * float(o);
        total = 180;
    } else {
        centre = mid;
        start = -90.0f - 90.0f * float(o);
        total = 360;
    }
    float dir = -1; // clockwise: angles decrease
    if (!fill.clockwise) {
        // For Radial90 at origin 0, the clockwise sweep runs from 90 down to 0, so this one starts
        // at 0 and rises to 90.
        start -= total; // the other end of the clockwise sweep
        dir = 1;
    }
    float sweep = std::clamp(fill.amount, 0.0f, 1.0f) * total;
    if (sweep <= 0) return;
    std::vector<float> rel = {0, sweep};
    const glm::vec2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    // Corners inside the sweep must become fan points, or a straight chord would cut them off. On
    // a square with Radial360, origin 0, clockwise and amount 0.25, start is -90 and sweep 90; the
    // bottom-left corner at -135 gives r = 45 and is kept.
    for (glm::vec2 c : corners) {
        glm::vec2 v = c - centre;
        // In Radial90 the centre is itself a corner and has no direction.
        if (glm::length(v) < 1e-5f) continue;
        float a = glm::degrees(std::atan2(v.y, v.x));
        float r = std::fmod((a - start) * dir, 360.0f);
        if (r < 0) r += 360;
        // The margins keep out corners that coincide with either end of the sweep, which would add
        // sliver triangles.
        if (r > 1e-4f && r < sweep - 1e-4f) rel.push_back(r);
    }
    // The ends were stored first, so sorting is what puts the corners between them in sweep order.
    std::sort(rel.begin(), rel.end());
    std::vector<glm::vec2> ring;
    for (float r : rel) {
        float a = glm::radians(start + dir * r);
        glm::vec2 d(std::cos(a), std::sin(a));
        ring.push_back(centre + d * ExitDistance(rect, centre, d));
    }
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        Triangle(out, rect, uv, color, centre, ring[i], ring[i + 1]);
}

} // namespace

void AddQuad(UiTriangles& out, const Rect& rect, const UvRect& uv, const Color& color) {
    if (rect.width <= 0 || rect.height <= 0) return;
    glm::vec2 a = rect.min(), c = rect.max();
    glm::vec2 b(c.x, a.y), d(a.x, c.y);
    glm::vec2 ua(uv.x, uv.y), uc(uv.z, uv.w), ub(uv.z, uv.y), ud(uv.x, uv.w);
    out.insert(out.end(), {{a, ua, color}, {b, ub, color}, {c, uc, color}, {a, ua, color},
                           {c, uc, color}, {d, ud, color}});
}

void AddSimple(UiTriangles& out, const Rect& rect, const UvRect& uv, glm::vec2 spriteSize,
               bool preserveAspect, const Color& color) {
    Rect r = rect;
    if (preserveAspect && spriteSize.x > 0 && spriteSize.y > 0 && rect.width > 0 &&
        rect.height > 0) {
        float aspect = spriteSize.x / spriteSize.y;
        // A 50x50 sprite in a 200x100 rectangle has aspect 1 against 2, so the width becomes 100
        // and x moves by 50.
        if (rect.width / rect.height > aspect) {
            r.width = rect.height * aspect;
            r.x = rect.x + (rect.width - r.width) * 0.5f;
        } else {
            r.height = rect.width / aspect;
            r.y = rect.y + (rect.height - r.height) * 0.5f;
        }
    }
    AddQuad(out, r, uv, color);
}

void AddSliced(UiTriangles& out, const Rect& rect, const UvRect& outer, const UvRect& inner,
               glm::vec4 border, bool fillCenter, const Color& color) {
    if (rect.width <= 0 || rect.height <= 0) return;
    border = glm::max(border, glm::vec4(0));
    float sx = border.x + border.z, sy = border.y + border.w;
    // Left and right borders of 30 in a width of 40 become 20 each, leaving the middle column no
    // width. Texture coordinates stay as they were, so the border art is squeezed, not cropped.
    if (sx > rect.width) border.x *= rect.width / sx, border.z *= rect.width / sx;
    if (sy > rect.height) border.y *= rect.height / sy, border.w *= rect.height / sy;
    const float xs[4] = {rect.x, rect.x + border.x, rect.xMax() - border.z, rect.xMax()};
    const float ys[4] = {rect.y, rect.y + border.y, rect.yMax() - border.w, rect.yMax()};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            Rect cell(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
            AddQuad(out, cell, {us[i], vs[j], us[i + 1], vs[j + 1]}, color);
        }
    }
}

void AddFilled(UiTriangles& out, const Rect& rect, const UvRect& uv, const Fill& fill,
               const Color& color) {
    if (rect.width <= 0 || rect.height <= 0) return;
    float amount = std::clamp(fill.amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    if (fill.method == FillMethod::Horizontal || fill.method == FillMethod::Vertical) {
        int axis = fill.method == FillMethod::Horizontal ? 0 : 1;
        glm::vec2 lo = rect.min(), hi = rect.max();
        float size = hi[axis] - lo[axis];
        // Only origin 1 anchors the fill at the far edge; other values grow from the left or
        // bottom.
        if (fill.origin == 1) lo[axis] = hi[axis] - size * amount;
        else hi[axis] = lo[axis] + size * amount;
        Rect part = Rect::MinMax(lo, hi);
        // Measuring against the full rectangle crops the picture instead of squashing it: amount
        // 0.25 from the right shows the last quarter of the u range.
        glm::vec2 u0 = UvAt(rect, uv, lo), u1 = UvAt(rect, uv, hi);
        AddQuad(out, part, {u0.x, u0.y, u1.x, u1.y}, color);
        return;
    }
    AddRadial(out, rect, uv, fill, color);
}

float Area(const UiTriangles& t) {
    float a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        glm::vec2 u = t[i + 1].position - t[i].position, v = t[i + 2].position - t[i].position;
        // The absolute value makes the sum independent of winding, which differs between clockwise
        // and counter-clockwise fans. Overlapping triangles are counted separately.
        a += 0.5f * std::abs(u.x * v.y - u.y * v.x);
    }
    return a;
}

} // namespace engine::ui
