#include "engine/render/gl/UiPass.h"

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/Shaders.h"

namespace engine::gl {

UiPass::~UiPass() {
    for (auto& [key, t] : textures_)
        if (t.id) glDeleteTextures(1, &t.id);
}

bool UiPass::Init(std::string* error) {
    return program_.Compile("ui", shaders::kUiVertex, shaders::kUiFragment, error);
}

void UiPass::BeginFrame(glm::ivec2, RenderStats&) {
    ++frame_;
}

void UiPass::DrawCameraCanvases(const View&, RenderStats&) {}

void UiPass::DrawOverlayCanvases(glm::ivec2, RenderStats&) {}

void UiPass::EndFrame(RenderStats&) {
    if (frame_ % 120 != 0) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

GLuint UiPass::TextureFor(const std::shared_ptr<Asset>& asset) {
    if (auto t = std::dynamic_pointer_cast<Texture2D>(asset)) return TextureFor(t);
    if (auto s = std::dynamic_pointer_cast<Sprite>(asset)) return TextureFor(s->texture);
    return 0;
}

GLuint UiPass::TextureFor(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return 0;
    auto& g = textures_[texture.get()];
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    g.version = texture->version;
    g.source = texture;
    return g.id;
}

} // namespace engine::gl
