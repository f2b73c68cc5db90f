#pragma once
// Internal to engine/render/gl: the UI pass (canvases of each camera, then screen overlays)
// and the textures it and materials draw with: texture and sprite assets, and text images
// that stay cached while their text does not change.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlView.h"

namespace engine {
class Asset;
class Texture2D;
struct RenderStats;
} // namespace engine

namespace engine::gl {

class UiPass {
public:
    UiPass() = default;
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
    struct GpuTexture {
        GLuint id = 0;
        uint64_t version = 0;
        std::weak_ptr<Texture2D> source;
    };
    std::unordered_map<const Texture2D*, GpuTexture> textures_;
    Program program_;
    int frame_ = 0;
};

} // namespace engine::gl
