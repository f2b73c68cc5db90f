/*
 * Builds the quads and fans that show a sprite or a plain texture in a rectangle. Setters mark the
 * vertices dirty, and the base class later calls PopulateMesh, which picks a generator by image
 * type: one stretched quad, a nine-part grid, repeated tiles or a partial fill. Geometry is in the
 * rectangle's local space, with sprite pixels converted to local units through pixelsPerUnit. The
 * same sprite data drives the native and preferred sizes and an optional hit test on the texture's
 * alpha.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {

// Texture coordinates of a point of R, given the coordinates UV of R's corners.
glm::vec2 UVAt(const Rect& r, glm::vec4 uv, glm::vec2 p) {
    // The point becomes a fraction of the rectangle, 50 in a width of 200 giving 0.25, and then
    // picks the same fraction of the UV range. A zero-sized axis gives 0 instead of dividing by
    // zero.
    glm::vec2 n{r.width != 0 ? (p.x - r.x) / r.width : 0,
                r.height != 0 ? (p.y - r.y) / r.height : 0};
    return {uv.x + (uv.z - uv.x) * n.x, uv.y + (uv.w - uv.y) * n.y};
}

void AddQuad(VertexHelper& vh, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
             Color32 c) {
    // Indices count from the vertices already present, so quads can be appended one after another.
    int start = vh.currentVertCount();
    vh.AddVert({min.x, min.y, 0}, c, {uvMin.x, uvMin.y});
    vh.AddVert({min.x, max.y, 0}, c, {uvMin.x, uvMax.y});
    vh.AddVert({max.x, max.y, 0}, c, {uvMax.x, uvMax.y});
    vh.AddVert({max.x, min.y, 0}, c, {uvMax.x, uvMin.y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// Where a ray from P at ANGLE (radians) leaves R.
glm::vec2 ExitPoint(const Rect& r, glm::vec2 p, float angle) {
    // Each side the direction heads for gives a distance along the ray, and the nearest one is
    // where it leaves. From (50, 25) in a 100 by 50 rectangle, angle 0 gives t = 50 and the point
    // (100, 25).
    glm::vec2 d{std::cos(angle), std::sin(angle)};
    float t = std::numeric_limits<float>::infinity();
    // The small threshold treats a nearly axis-parallel direction as parallel: the cosine of 90
    // degrees is a tiny non-zero float, and dividing by it would give a meaningless distance.
    if (d.x > 1e-6f) t = std::min(t, (r.xMax() - p.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.xMin() - p.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.yMax() - p.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.yMin() - p.y) / d.y);
    if (!std::isfinite(t)) t = 0;
    return p + d * std::max(0.0f, t);
}

float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 and needs a full turn added to become
    // 270.
    float a = std::fmod(degrees, 360.0f);
    return a < 0 ? a + 360 : a;
}

} // namespace

void Image::SetSprite(std::shared_ptr<Sprite> s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    SetVerticesDirty();
}
void Image::SetOverrideSprite(std::shared_ptr<Sprite> s) {
    if (s == override_) return;
    override_ = std::move(s);
    SetVerticesDirty();
}
void Image::SetType(Type t) {
    type_ = t;
    SetVerticesDirty();
}
void Image::SetPreserveAspect(bool on) {
    preserveAspect_ = on;
    SetVerticesDirty();
}
void Image::SetFillCenter(bool on) {
    fillCenter_ = on;
    SetVerticesDirty();
}
void Image::SetFillMethod(FillMethod m) {
    fillMethod_ = m;
    SetVerticesDirty();
}
void Image::SetFillAmount(float amount) {
    // Clamped before the comparison, so setting 1.5 on a full image changes nothing and causes no
    // rebuild.
    float a = std::clamp(amount, 0.0f, 1.0f);
    if (a == fillAmount_) return;
    fillAmount_ = a;
    SetVerticesDirty();
}
void Image::SetFillClockwise(bool on) {
    fillClockwise_ = on;
    SetVerticesDirty();
}
void Image::SetFillOrigin(int origin) {
    fillOrigin_ = origin;
    SetVerticesDirty();
}
void Image::SetPixelsPerUnitMultiplier(float m) {
    // The floor keeps this setter from storing zero or a negative value; border and tile sizes are
    // divided by the multiplier.
    ppuMultiplier_ = std::max(0.01f, m);
    SetVerticesDirty();
}

float Image::pixelsPerUnit() const {
    float spritePpu = activeSprite() ? activeSprite()->pixelsPerUnit : 100;
    Canvas* c = canvas();
    float ref = c ? c->referencePixelsPerUnit : 100;
    // Sprite pixels per canvas unit. A sprite at 200 on a canvas with a reference of 100 gives 2,
    // so 64 sprite pixels span 32 units.
    return ref > 0 ? spritePpu / ref : 1;
}

std::shared_ptr<Texture2D> Image::mainTexture() const {
    auto& s = activeSprite();
    return s && s->texture ? s->texture : Texture2D::whiteTexture();
}

void Image::SetNativeSize() {
    auto& s = activeSprite();
    auto* rt = rectTransform();
    if (!s || !rt) return;
    glm::vec2 size = s->rect.size() / pixelsPerUnit();
    // Collapses the anchors onto one point first, so that the size delta stands for the whole size
    // and not an addition to the span between anchors.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(size);
    SetVerticesDirty();
}

float Image::preferredWidth() const {
    auto& s = activeSprite();
    return s ? s->rect.width / pixelsPerUnit() : 0;
}
float Image::preferredHeight() const {
    auto& s = activeSprite();
    return s ? s->rect.height / pixelsPerUnit() : 0;
}

glm::vec4 Image::OuterUV() const {
    auto& s = activeSprite();
    return s && s->texture ? s->GetOuterUV() : glm::vec4(0, 0, 1, 1);
}

Rect Image::DrawingRect() const {
    auto* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    auto& s = activeSprite();
    // The height checks also keep the two ratios below from dividing by zero.
    if (!preserveAspect_ || !s || s->rect.height <= 0 || r.height <= 0) return r;
    float spriteRatio = s->rect.width / s->rect.height;
    float rectRatio = r.width / r.height;
    glm::vec2 pivot = rt->pivot();
    // A sprite wider in proportion than the rectangle keeps the full width and loses height. For a
    // 200 by 100 sprite in a 100 by 100 rectangle the height becomes 50, and with a pivot of 0.5
    // the result moves up by 25. The other branch does the same for width.
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

// Slicing needs a border and tiling needs a texture; without them both fall back to one stretched
// quad. Only the simple and filled types honour preserveAspect, by drawing into DrawingRect.
void Image::PopulateMesh(VertexHelper& vh) {
    vh.Clear();
    if (!rectTransform()) return;
    auto& s = activeSprite();
    switch (type_) {
    case Type::Simple:
        GenerateSimple(vh, DrawingRect(), OuterUV());
        break;
    case Type::Sliced:
        if (s && s->hasBorder())
            GenerateSliced(vh, rectTransform()->rect());
        else
            GenerateSimple(vh, rectTransform()->rect(), OuterUV());
        break;
    case Type::Tiled:
        if (s && s->texture)
            GenerateTiled(vh, rectTransform()->rect());
        else
            GenerateSimple(vh, rectTransform()->rect(), OuterUV());
        break;
    case Type::Filled:
        GenerateFilled(vh, DrawingRect());
        break;
    }
}

void Image::GenerateSimple(VertexHelper& vh, const Rect& r, glm::vec4 uv) const {
    AddQuad(vh, r.min(), r.max(), {uv.x, uv.y}, {uv.z, uv.w}, Color32(color()));
}

// Cuts the rectangle and the texture into a three by three grid. Corners keep the border's size,
// edges stretch along one axis and the centre stretches along both.
void Image::GenerateSliced(VertexHelper& vh, const Rect& r) const {
    auto& s = *activeSprite();
    glm::vec4 outer = s.GetOuterUV(), inner = s.GetInnerUV();
    glm::vec4 border = s.border / (pixelsPerUnit() * ppuMultiplier_);
    // Borders wider than the rectangle shrink in proportion.
    for (int axis = 0; axis < 2; ++axis) {
        float size = axis == 0 ? r.width : r.height;
        float sum = axis == 0 ? border.x + border.z : border.y + border.w;
        // Borders of 30 and 30 in a width of 40 give k = 2/3, so each becomes 20 and the two meet
        // without overlapping.
        if (sum > size && sum > 0) {
            float k = size / sum;
            if (axis == 0)
                border.x *= k, border.z *= k;
            else
                border.y *= k, border.w *= k;
        }
    }
    float xs[4] = {r.xMin(), r.xMin() + border.x, r.xMax() - border.z, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + border.y, r.yMax() - border.w, r.yMax()};
    // The texture cuts pair with the position cuts above by index, so both arrays must stay in the
    // same order.
    float us[4] = {outer.x, inner.x, inner.z, outer.z};
    float vs[4] = {outer.y, inner.y, inner.w, outer.w};
    Color32 c(color());
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            if (!fillCenter_ && x == 1 && y == 1) continue;
            // Cells with no area are left out, such as those of a missing border or a middle
            // squeezed away by shrunken ones.
            if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
            AddQuad(vh, {xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y]},
                    {us[x + 1], vs[y + 1]}, c);
        }
}

void Image::GenerateTiled(VertexHelper& vh, const Rect& r) const {
    auto& s = *activeSprite();
    glm::vec4 uv = s.GetOuterUV();
    glm::vec2 tile = s.rect.size() / (pixelsPerUnit() * ppuMultiplier_);
    // A tile without size would never advance the loops below.
    if (tile.x <= 0 || tile.y <= 0) return;
    // A runaway tile count (a tiny sprite on a huge rectangle) would stall the frame.
    constexpr int kMaxTiles = 10000;
    if ((r.width / tile.x) * (r.height / tile.y) > kMaxTiles) {
        GenerateSimple(vh, r, uv);
        return;
    }
    Color32 c(color());
    // The small margin stops rounding in the running sum from adding a sliver of a tile at the far
    // edge.
    for (float y = r.yMin(); y < r.yMax() - 1e-4f; y += tile.y) {
        float y1 = std::min(y + tile.y, r.yMax());
        for (float x = r.xMin(); x < r.xMax() - 1e-4f; x += tile.x) {
            float x1 = std::min(x + tile.x, r.xMax());
            // The last tile in a row or column is cut, not squeezed. With tiles of 40 in a width
            // of 100 the third is 20 wide and shows the first half of the sprite's UV range.
            glm::vec2 uvMax{uv.x + (uv.z - uv.x) * (x1 - x) / tile.x,
                            uv.y + (uv.w - uv.y) * (y1 - y) / tile.y};
            AddQuad(vh, {x, y}, {x1, y1}, {uv.x, uv.y}, uvMax, c);
        }
    }
}

// Draws the filled share of the image, either as a shortened quad or as a triangle fan around a
// centre. UVs are taken from the full rectangle, so the picture is revealed in place and not
// stretched.
void Image::GenerateFilled(VertexHelper& vh, const Rect& r) const {
    if (fillAmount_ <= 0) return;
    glm::vec4 uv = OuterUV();
    Color32 c(color());
    if (fillMethod_ == FillMethod::Horizontal || fillMethod_ == FillMethod::Vertical) {
        Rect part = r;
        int axis = fillMethod_ == FillMethod::Horizontal ? 0 : 1;
        float size = axis == 0 ? r.width : r.height;
        // A width of 200 filled to 0.25 gives a strip of 50, lying against the far edge when the
        // origin is 1.
        float filled = size * fillAmount_;
        bool fromEnd = fillOrigin_ == 1;
        if (axis == 0) {
            part.width = filled;
            if (fromEnd) part.x = r.xMax() - filled;
        } else {
            part.height = filled;
            if (fromEnd) part.y = r.yMax() - filled;
        }
        AddQuad(vh, part.min(), part.max(), UVAt(r, uv, part.min()), UVAt(r, uv, part.max()), c);
        return;
    }
    // Radial: a fan from the sweep's centre over the part of the rectangle swept so far.
    glm::vec2 center;
    float startCW; // direction, in degrees, a clockwise sweep starts from
    float range;
    // The mask keeps any stored origin within 0 to 3, the bounds of the tables below.
    int o = fillOrigin_ & 3;
    if (fillMethod_ == FillMethod::Radial90) {
        range = 90;
        const glm::vec2 corners[4] = {r.min(), {r.xMin(), r.yMax()}, r.max(), {r.xMax(), r.yMin()}};
        // Angles run counter-clockwise from the x axis. Origin 0 is the lower left corner: a
        // clockwise sweep starts at 90, straight up, and ends at 0, along the bottom edge. Corners
        // and starts share an index and must change together.
        const float starts[4] = {90, 0, -90, 180};
        center = corners[o];
        startCW = starts[o];
    } else if (fillMethod_ == FillMethod::Radial180) {
        range = 180;
        const glm::vec2 edges[4] = {{r.center().x, r.yMin()},
                                    {r.xMin(), r.center().y},
                                    {r.center().x, r.yMax()},
                                    {r.xMax(), r.center().y}};
        const float starts[4] = {180, 90, 0, -90};
        center = edges[o];
        startCW = starts[o];
    } else {
        range = 360;
        const float starts[4] = {-90, 0, 90, 180};
        center = r.center();
        startCW = starts[o];
    }
    float sweep = range * fillAmount_;
    // A counter-clockwise sweep of a part circle starts from the other end of its range.
    float start = fillClockwise_ ? startCW : (range < 360 ? startCW - range : startCW);
    float dir = fillClockwise_ ? -1.0f : 1.0f;

    std::vector<glm::vec2> outline;
    // The outline begins and ends where the sweep's two bounding rays leave the rectangle; the
    // corners between them keep the fan from cutting across.
    outline.push_back(ExitPoint(r, center, glm::radians(start)));
    // Corners inside the sweep, in sweep order.
    std::vector<std::pair<float, glm::vec2>> inside;
    for (glm::vec2 k :
         {r.min(), glm::vec2(r.xMin(), r.yMax()), r.max(), glm::vec2(r.xMax(), r.yMin())}) {
        glm::vec2 d = k - center;
        // In a quarter fill the centre is itself a corner and has no direction from itself.
        if (glm::length(d) < 1e-5f) continue;
        float a = glm::degrees(std::atan2(d.y, d.x));
        // How far into the sweep the corner lies. In a square swept clockwise from 90, the
        // opposite corner at 45 degrees is 45 along: a sweep of 22.5 leaves it out and one of 67.5
        // takes it in.
        float along = Wrap360((a - start) * dir);
        // The margins drop corners lying on either bounding ray, since ExitPoint already yields
        // those points.
        if (along > 1e-4f && along < sweep - 1e-4f) inside.push_back({along, k});
    }
    std::sort(inside.begin(), inside.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [along, k] : inside)
        outline.push_back(k);
    // For a full circle this lands back on the first outline point and closes the fan.
    outline.push_back(ExitPoint(r, center, glm::radians(start + dir * sweep)));

    int first = vh.currentVertCount();
    vh.AddVert({center.x, center.y, 0}, c, UVAt(r, uv, center));
    for (auto& p : outline)
        vh.AddVert({p.x, p.y, 0}, c, UVAt(r, uv, p));
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        // Keep every triangle counter-clockwise, whichever way the sweep runs.
        int a = first + 1 + int(i), b = first + 2 + int(i);
        if (fillClockwise_)
            vh.AddTriangle(first, b, a);
        else
            vh.AddTriangle(first, a, b);
    }
}

bool Image::IsRaycastLocationValid(glm::vec2 screen, const Camera* eventCamera) const {
    if (alphaHitTestMinimumThreshold <= 0) return true;
    auto& s = activeSprite();
    auto* rt = rectTransform();
    if (!s || !s->texture || !rt) return true;
    // Alpha does not go above 1, so such a threshold rejects every point without reading the
    // texture.
    if (alphaHitTestMinimumThreshold > 1) return false;
    glm::vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, screen, eventCamera, &local))
        return false;
    glm::vec2 uv = UVAt(DrawingRect(), s->GetOuterUV(), local);
    // UVs scale to texel positions: 0.25 across a 64 pixel wide texture is column 16. floor rounds
    // values below zero down to -1, where a plain cast would move them into column 0.
    int x = int(std::floor(uv.x * float(s->texture->width())));
    int y = int(std::floor(uv.y * float(s->texture->height())));
    return s->texture->GetPixel(x, y).a >= alphaHitTestMinimumThreshold;
}

void Image::Serialize(PrefabArchive& ar) {
    MaskableGraphic::Serialize(ar);
    ar.Field("sprite", sprite_);
    ar.Field("imageType", type_); // "type" names the component
    ar.Field("preserveAspect", preserveAspect_);
    ar.Field("fillCenter", fillCenter_);
    ar.Field("fillMethod", fillMethod_);
    ar.Field("fillAmount", fillAmount_);
    ar.Field("fillClockwise", fillClockwise_);
    ar.Field("fillOrigin", fillOrigin_);
    ar.Field("pixelsPerUnitMultiplier", ppuMultiplier_);
    ar.Field("alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
    if (ar.reading()) {
        // Loaded values bypass SetFillAmount, so the range is enforced again here.
        fillAmount_ = std::clamp(fillAmount_, 0.0f, 1.0f);
        SetVerticesDirty();
    }
}

// --- RawImage --------------------------------------------------------------------------------

void RawImage::SetTexture(std::shared_ptr<Texture2D> t) {
    if (t == texture_) return;
    texture_ = std::move(t);
    SetVerticesDirty();
}

void RawImage::SetUVRect(const Rect& r) {
    uvRect_ = r;
    SetVerticesDirty();
}

std::shared_ptr<Texture2D> RawImage::mainTexture() const {
    return texture_ ? texture_ : Texture2D::whiteTexture();
}

void RawImage::SetNativeSize() {
    auto* rt = rectTransform();
    if (!texture_ || !rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    // Only the part of the texture that is shown counts: 256 pixels with a UV width of 0.5 give
    // 128. No dirty mark is needed, because mesh() notices a changed rectangle.
    rt->SetSizeDelta({texture_->width() * uvRect_.width, texture_->height() * uvRect_.height});
}

void RawImage::PopulateMesh(VertexHelper& vh) {
    vh.Clear();
    auto* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    // UVs come straight from uvRect_, so a rectangle larger than 1 asks for coordinates beyond the
    // texture's edge.
    AddQuad(vh, r.min(), r.max(), uvRect_.min(), uvRect_.max(), Color32(color()));
}

void RawImage::Serialize(PrefabArchive& ar) {
    MaskableGraphic::Serialize(ar);
    ar.Field("texture", texture_);
    // The rectangle travels through the archive as x, y, width and height in one vector, and is
    // copied back so that a read takes effect.
    glm::vec4 uv{uvRect_.x, uvRect_.y, uvRect_.width, uvRect_.height};
    ar.Field("uvRect", uv);
    uvRect_ = {uv.x, uv.y, uv.z, uv.w};
    if (ar.reading()) SetVerticesDirty();
}

} // namespace engine
