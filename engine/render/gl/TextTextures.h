#pragma once
// Internal to engine/render/gl: text lines rasterised once into atlas pages and kept while
// they are drawn, so text that does not change costs a lookup per frame. Page 0 also holds
// a white block, so untextured UI graphics and text share a texture and batch together.
#include <epoxy/gl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/text/TextRasterizer.h"

namespace engine::gl {

struct TextTexture {
    GLuint id = 0;
    glm::vec4 uv{0};           // u0, v0 (top), u1, v1 (bottom)
    int width = 0, height = 0; // pixels
    int baseline = 0;          // from the top
    int lastUsed = 0;
    bool own = false; // too big for a page: a texture of its own
};

class TextTextures {
public:
    static constexpr int kPageSize = 2048;
    static constexpr int kMaxPages = 4;

    ~TextTextures();
    // The texture of REQUEST (nullptr for text with no ink box); UPLOADED counts new ones.
    const TextTexture* Get(const TextRequest& request, int frame, int* uploaded);
    // Forgets lines not drawn for a while.
    void Collect(int frame);
    int size() const { return int(cache_.size()); }
    int pageCount() const { return int(pages_.size()); }

    // The first page and the coordinate of its white block.
    GLuint whitePage();
    glm::vec2 whiteUv() const { return glm::vec2(2.0f / kPageSize); }

private:
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    struct Page {
        GLuint id = 0;
        std::vector<Shelf> shelves;
        int nextY = 0;
    };
    static std::string KeyOf(const TextRequest& r);
    bool Allocate(int w, int h, int* page, int* x, int* y);
    bool AllocateOn(Page& p, int w, int h, int* x, int* y);
    void NewPage();
    void ClearPage(GLuint id);
    void Reset();
    std::unordered_map<std::string, TextTexture> cache_;
    std::vector<Page> pages_;
    GLuint clearFbo_ = 0;
};

} // namespace engine::gl
