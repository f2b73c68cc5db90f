#pragma once
// Internal to engine/render/gl: text lines rasterised once into textures and kept while
// they are drawn, so text that does not change costs a lookup per frame.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

#include "engine/render/text/TextRasterizer.h"

namespace engine::gl {

struct TextTexture {
    GLuint id = 0;
    int width = 0, height = 0; // pixels
    int baseline = 0;          // from the top
    int lastUsed = 0;
};

class TextTextures {
public:
    ~TextTextures();
    // The texture of REQUEST (nullptr for text with no ink box); UPLOADED counts new ones.
    const TextTexture* Get(const TextRequest& request, int frame, int* uploaded);
    // Frees textures not drawn for a while.
    void Collect(int frame);
    int size() const { return int(cache_.size()); }

private:
    static std::string KeyOf(const TextRequest& r);
    std::unordered_map<std::string, TextTexture> cache_;
};

} // namespace engine::gl
