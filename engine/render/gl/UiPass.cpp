/*
 * Draws the UI canvases by turning meshes and text lines into coloured, textured triangles that
 * are gathered into as few draw calls as their order allows. After Init, a frame runs from
 * BeginFrame, which takes the draw list, through the camera and overlay draws to EndFrame, which
 * drops it. Both draw calls build a Target and pass matching batches to DrawBatch, which sends
 * vertices through Emit into one pending run that Flush uploads and draws. The viewport is not set
 * here, so it must already match the target's box.
 */
#include "engine/render/gl/UiPass.h"
#include "engine/render/gl/GlVertexLayout.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/Shaders.h"
#include "engine/render/text/RichText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine::gl {

struct UiPass::Target {
    glm::mat4 viewProj{1};
    int x = 0, y = 0, w = 1, h = 1; // viewport in drawable pixels
    uint32_t cullingMask = 0xFFFFFFFFu;

    // World point to drawable pixels.
    glm::vec2 ToPixels(glm::vec3 world) const {
        glm::vec4 c = viewProj * glm::vec4(world, 1);
        if (std::abs(c.w) < 1e-9f) c.w = 1e-9f;
        glm::vec2 ndc = glm::vec2(c) / c.w;
        // Maps -1..1 onto the viewport: with x = 100 and w = 800, an ndc.x of 0 lands on pixel
        // 500.
        return {float(x) + (ndc.x * 0.5f + 0.5f) * float(w),
                float(y) + (ndc.y * 0.5f + 0.5f) * float(h)};
    }
};

namespace {

constexpr int kFloatsPerVertex = kColoredVertexFloats;

// The font file bytes of a font asset that ships one (read once per path).
std::shared_ptr<const std::vector<uint8_t>> FontData(const Font& font) {
    // Lives as long as the process. A file that cannot be opened is stored as a null entry, so it
    // is not tried again on later frames.
    static std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> loaded;
    if (font.path.empty()) return nullptr;
    auto it = loaded.find(font.path);
    if (it != loaded.end()) return it->second;
    std::ifstream in(font.path, std::ios::binary);
    std::shared_ptr<const std::vector<uint8_t>> data;
    if (in) {
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        data = std::make_shared<std::vector<uint8_t>>(s.begin(), s.end());
    }
    loaded[font.path] = data;
    return data;
}

// The colour the renderer multiplies a graphic's vertex colours with: its tint and the
// alpha of the canvas groups above (the vertices already carry the graphic's own colour).
Color TintOf(const Graphic& g) {
    Color t = g.rendererColor();
    t.a *= CanvasGroup::GetEffectiveAlpha(g.gameObject());
    return t;
}

} // namespace

UiPass::UiPass() = default;

// Deleting GL objects needs the context they were made in to be current.
UiPass::~UiPass() {
    for (auto& [key, t] : textures_)
        if (t.id) glDeleteTextures(1, &t.id);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool UiPass::Init(std::string* error) {
    if (!program_.Compile("ui", shaders::kUiVertex, shaders::kUiFragment, error)) return false;
    MakeColoredVertexArray(vao_, vbo_);
    return true;
}

// The frame number stamps each text line that is drawn, which is how EndFrame can tell old lines
// from live ones. Without a UISystem the list stays empty and the draw calls do nothing.
void UiPass::BeginFrame(glm::ivec2 size, RenderStats&) {
    ++frame_;
    size_ = size;
    drawList_.clear();
    if (auto* ui = UISystem::CurrentOrNull()) drawList_ = ui->BuildDrawList();
}

void UiPass::DrawCameraCanvases(const View& view, RenderStats& stats) {
    Target t;
    t.viewProj = view.viewProj;
    t.x = view.x, t.y = view.y, t.w = view.width, t.h = view.height;
    t.cullingMask = view.cullingMask;
    for (auto& batch : drawList_) {
        // A screen-space batch shows only in the camera it names. One with no camera is left for
        // DrawOverlayCanvases, which is why the test below checks batch.camera before trusting
        // this flag.
        bool mine = batch.camera == view.camera && batch.renderMode != RenderMode::WorldSpace;
        // World-space canvases show in every camera that sees their layer.
        bool world = batch.renderMode == RenderMode::WorldSpace && batch.canvas &&
                     (t.cullingMask & (1u << uint32_t(batch.canvas->gameObject()->layer & 31)));
        if (batch.camera && (mine || world))
            DrawBatch(batch, t, stats);
        else if (!batch.camera && world)
            DrawBatch(batch, t, stats);
    }
}

void UiPass::DrawOverlayCanvases(glm::ivec2 size, RenderStats& stats) {
    Target t;
    // Overlay canvases are laid out in screen pixels from the bottom-left corner.
    t.viewProj = glm::ortho(0.0f, float(size.x), 0.0f, float(size.y), -100000.0f, 100000.0f);
    t.w = size.x, t.h = size.y;
    for (auto& batch : drawList_)
        if (!batch.camera && batch.renderMode != RenderMode::WorldSpace) DrawBatch(batch, t, stats);
}

// Sweeps the caches on every 120th frame rather than each time. A text line last drawn in frame 10
// passes the 300-frame limit of Collect after frame 310 and so goes in the sweep of frame 360.
// Image textures go once the asset they were uploaded from no longer exists.
void UiPass::EndFrame(RenderStats& stats) {
    stats.textCached = text_.size();
    drawList_.clear();
    if (frame_ % 120 != 0) return;
    text_.Collect(frame_);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Intersects the viewport with the pixel box of each mask and returns false when nothing is left
// to draw. In a viewport 800 wide, nested masks spanning 100 to 300 and 250 to 500 leave x = 250
// and w = 50. Without masks the scissor is off and the answer is true, whatever the box.
bool UiPass::ClipOf(const UIDrawItem& item, const Target& t, Scissor* out) const {
    // Masks clip to the screen box of their rectangle (exact for the upright rectangles UI
    // masks are; a rotated mask clips to its bounding box).
    float x0 = float(t.x), y0 = float(t.y), x1 = float(t.x + t.w), y1 = float(t.y + t.h);
    for (auto& corners : item.clipRects) {
        // Starting inside out lets the first corner set both bounds.
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (auto& c : corners) {
            glm::vec2 p = t.ToPixels(c);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        x0 = std::max(x0, lo.x), y0 = std::max(y0, lo.y);
        x1 = std::min(x1, hi.x), y1 = std::min(y1, hi.y);
    }
    Scissor s;
    s.on = !item.clipRects.empty();
    s.x = int(std::lround(x0)), s.y = int(std::lround(y0));
    // Masks that do not overlap give a right edge left of the left one; the clamp turns that into
    // an empty box, which the return below rejects.
    s.w = std::max(0, int(std::lround(x1)) - s.x), s.h = std::max(0, int(std::lround(y1)) - s.y);
    *out = s;
    return !s.on || (s.w > 0 && s.h > 0);
}

// Sets the whole GL state the batch needs, then walks the items in list order, since later ones
// must cover earlier ones. Depth testing and culling are still off on return, so a pass that wants
// them must enable them itself.
void UiPass::DrawBatch(const UICanvasBatch& batch, const Target& target, RenderStats& stats) {
    program_.Use();
    glUniformMatrix4fv(program_.U("uProjection"), 1, GL_FALSE, glm::value_ptr(target.viewProj));
    glUniform1i(program_.U("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha gets its own factors so that coverage adds up in the target: 0.5 over 0.5 gives 0.5 +
    // 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao_);
    // The vertex array does not record this binding, yet Flush writes its data to whatever buffer
    // is bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    std::vector<float> verts;
    for (const UIDrawItem& item : batch.items) {
        if (!item.graphic || !item.mesh) continue;
        Scissor clip;
        if (!ClipOf(item, target, &clip)) continue;
        // Invisible graphics (raycast targets, faded-out panels) would still be blended over
        // every pixel they cover, which a software rasteriser pays for in full.
        if (TintOf(*item.graphic).a <= 0.0f) continue;
        if (auto* text = dynamic_cast<Text*>(item.graphic)) {
            DrawText(*text, item, target, clip, stats);
            continue;
        }
        const UIMesh& mesh = *item.mesh;
        if (mesh.indices.empty()) continue;
        Color tint = TintOf(*item.graphic);
        // Untextured graphics draw from the white block of the text atlas, so they batch
        // with the text around them.
        bool white = !item.texture || item.texture == Texture2D::whiteTexture();
        GLuint tex = white ? text_.whitePage() : TextureFor(item.texture);
        // The middle of the 4x4 white block, at texel 2 of 2048, so linear filtering reads white
        // on all sides.
        glm::vec2 whiteUv = text_.whiteUv();
        verts.clear();
        verts.reserve(mesh.indices.size() * kFloatsPerVertex);
        // Indices are expanded because Flush draws without an index buffer: a quad with 6 indices
        // becomes 6 vertices, 54 floats. Positions go to world space here, so items with different
        // transforms can share one draw call.
        for (uint32_t i : mesh.indices) {
            if (i >= mesh.vertices.size()) continue;
            const UIVertex& v = mesh.vertices[i];
            glm::vec3 p = glm::vec3(item.localToWorld * glm::vec4(v.position, 1));
            Color c = v.color.ToColor() * tint;
            glm::vec2 uv = white ? whiteUv : glm::vec2(v.uv0);
            verts.insert(verts.end(), {p.x, p.y, p.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
        }
        Emit(tex, clip, verts.data(), verts.size(), stats);
    }
    // The pending vertices rely on this batch's projection, so they must be drawn before another
    // batch replaces the uniform.
    Flush(stats);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// Rebuilds each laid-out line as styled spans, has the text cache rasterise it at its size on
// screen, and draws the result as one quad placed by the layout's origin and baseline.
void UiPass::DrawText(Text& text, const UIDrawItem& item, const Target& target, const Scissor& clip,
                      RenderStats& stats) {
    const auto& glyphs = text.glyphs();
    const auto& lines = text.lines();
    if (glyphs.empty()) return;
    std::u32string visible = text.visibleText();
    // Pixels per local unit where the text is: lines are rasterised at the size they show.
    glm::vec2 o = target.ToPixels(glm::vec3(item.localToWorld * glm::vec4(0, 0, 0, 1)));
    glm::vec2 ux = target.ToPixels(glm::vec3(item.localToWorld * glm::vec4(100, 0, 0, 1)));
    // Measured over 100 local units: if they cover 150 pixels, ppu is 1.5 and a glyph of size 20
    // is rasterised at 30. The floor matters because sizes are divided by ppu further down.
    float ppu = std::max(1e-3f, glm::length(ux - o) / 100.0f);
    auto font = FontData(text.activeFont());
    // The remainder picks the horizontal alignment: 0 left, 1 centre, 2 right.
    int column = int(text.alignment()) % 3;
    Color tint = TintOf(text);
    for (const TextLine& line : lines) {
        if (line.glyphCount <= 0) continue;
        const TextGlyph& first = glyphs[size_t(line.firstGlyph)];
        const TextGlyph& last = glyphs[size_t(line.firstGlyph + line.glyphCount - 1)];
        // The line as styled spans: each glyph's look, spaces taking the look before them.
        TextRequest r;
        r.fontData = font;
        r.fontSize = std::max(1, int(std::lround(float(first.size) * ppu)));
        r.richText = false;
        size_t g = size_t(line.firstGlyph);
        const TextGlyph* style = &first;
        // Steps through characters, not glyphs, because some characters have no glyph. With glyphs
        // at indices 0, 1 and 3, character 2 keeps the look of glyph 1. This relies on the glyphs
        // of a line being in index order.
        for (int idx = first.index; idx <= last.index && idx < int(visible.size()); ++idx) {
            while (g < size_t(line.firstGlyph + line.glyphCount) && glyphs[g].index < idx)
                ++g;
            if (g < glyphs.size() && glyphs[g].index == idx) style = &glyphs[g];
            int size = std::max(1, int(std::lround(float(style->size) * ppu)));
            bool bold = style->style == FontStyle::Bold || style->style == FontStyle::BoldAndItalic;
            bool italic =
                style->style == FontStyle::Italic || style->style == FontStyle::BoldAndItalic;
            // A new span starts only where the look changes; the empty test must come first, as
            // back() needs an element.
            if (r.spans.empty() || r.spans.back().color != style->color ||
                r.spans.back().size != size || r.spans.back().bold != bold ||
                r.spans.back().italic != italic)
                r.spans.push_back({"", style->color, size, bold, italic});
            text::AppendUtf8(r.spans.back().text, visible[size_t(idx)]);
        }
        // The tint is left out of the request and applied per vertex, so fading a panel reuses the
        // same texture. Use the result before the next Get, which may erase cached entries when
        // the atlas is full.
        const TextTexture* tex = text_.Get(r, frame_, &stats.textUploads);
        if (!tex) continue;
        // Shaped text can be narrower than the glyph-by-glyph layout (conjuncts, kerning):
        // it keeps the line's alignment.
        float w = float(tex->width) / ppu, h = float(tex->height) / ppu;
        float start = first.origin.x, end = last.origin.x + last.advance;
        // A texture 90 pixels wide at ppu 1.5 is 60 units. On a line from 10 to 80 it starts at
        // 10, 15 or 20 for left, centre or right.
        float x = column == 0 ? start : column == 1 ? (start + end - w) * 0.5f : end - w;
        // Local y points up while the texture's baseline is counted down from its top, hence the
        // addition.
        float top = line.baseline + float(tex->baseline) / ppu;
        float bottom = top - h;
        auto P = [&](float px, float py) {
            return glm::vec3(item.localToWorld * glm::vec4(px, py, 0, 1));
        };
        glm::vec3 a = P(x, bottom), b = P(x + w, bottom), c = P(x + w, top), d = P(x, top);
        const float u0 = tex->uv.x, v0 = tex->uv.y, u1 = tex->uv.z, v1 = tex->uv.w;
        // Two triangles, a b c and a c d. The bottom corners take v1, because the smaller v is the
        // top of the text.
        const float quad[] = {
            a.x,    a.y,    a.z,    u0,     v1,     tint.r, tint.g, tint.b, tint.a, b.x,    b.y,
            b.z,    u1,     v1,     tint.r, tint.g, tint.b, tint.a, c.x,    c.y,    c.z,    u1,
            v0,     tint.r, tint.g, tint.b, tint.a, a.x,    a.y,    a.z,    u0,     v1,     tint.r,
            tint.g, tint.b, tint.a, c.x,    c.y,    c.z,    u1,     v0,     tint.r, tint.g, tint.b,
            tint.a, d.x,    d.y,    d.z,    u0,     v0,     tint.r, tint.g, tint.b, tint.a,
        };
        Emit(tex->id, clip, quad, sizeof quad / sizeof(float), stats);
    }
}

// Draws the pending run only when texture or clip changes, which keeps the items' order: textures
// A, A, B, A end up as three draws, not two.
void UiPass::Emit(GLuint texture, const Scissor& clip, const float* vertices, size_t floats,
                  RenderStats& stats) {
    if (floats == 0) return;
    if (!pending_.empty() && (texture != pendingTexture_ || !(clip == pendingClip_))) Flush(stats);
    pendingTexture_ = texture;
    pendingClip_ = clip;
    pending_.insert(pending_.end(), vertices, vertices + floats);
}

// Expects the program, vertex array and buffer that DrawBatch bound. Each call replaces the
// buffer's contents, so a run always starts at vertex 0.
void UiPass::Flush(RenderStats& stats) {
    if (pending_.empty()) return;
    if (pendingClip_.on) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(pendingClip_.x, pendingClip_.y, pendingClip_.w, pendingClip_.h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glBindTexture(GL_TEXTURE_2D, pendingTexture_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pending_.size() * sizeof(float)), pending_.data(),
                 GL_STREAM_DRAW);
    // For two quads, 108 floats make 12 vertices and 4 triangles.
    GLsizei count = GLsizei(pending_.size() / kFloatsPerVertex);
    glDrawArrays(GL_TRIANGLES, 0, count);
    stats.drawCalls++;
    stats.triangles += count / 3;
    pending_.clear();
}

GLuint UiPass::TextureFor(const std::shared_ptr<Asset>& asset) {
    if (auto t = std::dynamic_pointer_cast<Texture2D>(asset)) return TextureFor(t);
    if (auto s = std::dynamic_pointer_cast<Sprite>(asset)) return TextureFor(s->texture);
    return 0;
}

// Uploads on first use and again when the version differs. Binding here does not disturb a pending
// run, since Flush binds its own texture.
GLuint UiPass::TextureFor(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return 0;
    auto& g = textures_[texture.get()];
    // The cache is keyed by address, and a new texture can reuse the address of a destroyed one
    // with an equal version; the weak reference tells them apart.
    bool stale = g.source.expired() || g.source.lock() != texture;
    if (g.id && !stale && g.version == texture->version) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture2D keeps its bottom row first, as GL does.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->pixels().data());
    GLint filter = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint wrap = texture->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // No mipmaps are uploaded, so GL's default minifying filter, which needs them, must be
    // replaced.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = texture->version;
    g.source = texture;
    return g.id;
}

} // namespace engine::gl
