#pragma once
// Internal to engine/render/gl: the UI pass. Each frame it takes the UI system's draw list
// (canvases in drawing order) and draws the canvases of each camera after that camera's
// scene, screen overlays last. Graphics that follow each other with the same texture and
// clip go out as one draw call; masks clip by scissor; text lines are shaped and rasterised
// once and then drawn from their cached textures. It also keeps the textures of texture and
// sprite assets that materials use.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlView.h"
#include "engine/render/gl/TextTextures.h"

namespace engine {
class Asset;
class Texture2D;
class Text;
struct RenderStats;
struct UICanvasBatch;
struct UIDrawItem;
} // namespace engine

namespace engine::gl {

class UiPass {
public:
    UiPass();
    ~UiPass();
    bool Init(std::string* error);

    void BeginFrame(glm::ivec2 size, RenderStats& stats);
    void DrawCameraCanvases(const View& view, RenderStats& stats);
    void DrawOverlayCanvases(glm::ivec2 size, RenderStats& stats);
    void EndFrame(RenderStats& stats);

    // The GL texture of a texture or sprite asset (0 for other assets).
    GLuint TextureFor(const std::shared_ptr<Asset>& asset);
    GLuint TextureFor(const std::shared_ptr<Texture2D>& texture);

private:
    struct Target; // where a canvas lands: projection and viewport
    struct Scissor {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Scissor&) const = default;
    };
    void DrawBatch(const UICanvasBatch& batch, const Target& target, RenderStats& stats);
    void DrawText(Text& text, const UIDrawItem& item, const Target& target, const Scissor& clip,
                  RenderStats& stats);
    bool ClipOf(const UIDrawItem& item, const Target& target, Scissor* out) const;
    void Emit(GLuint texture, const Scissor& clip, const float* vertices, size_t floats,
              RenderStats& stats);
    void Flush(RenderStats& stats);

    struct GpuTexture {
        GLuint id = 0;
        uint64_t version = 0;
        std::weak_ptr<Texture2D> source;
    };
    std::unordered_map<const Texture2D*, GpuTexture> textures_;
    TextTextures text_;
    Program program_;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<float> pending_; // 9 floats a vertex: position, uv, colour
    GLuint pendingTexture_ = 0;
    Scissor pendingClip_;
    std::vector<UICanvasBatch> drawList_;
    glm::ivec2 size_{1, 1};
    int frame_ = 0;
};

} // namespace engine::gl
