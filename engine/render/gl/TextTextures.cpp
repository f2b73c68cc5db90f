#include "engine/render/gl/TextTextures.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Debug.h"

namespace engine::gl {

namespace {
// Frames a line survives without being drawn (a closed panel that opens again soon keeps
// its text).
constexpr int kKeepFrames = 300;
// Empty pixels around every line, so filtering never reads a neighbour.
constexpr int kPadding = 1;

void AppendColor(std::string& k, const Color& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f,%.4f;", c.r, c.g, c.b, c.a);
    k += buf;
}

GLuint NewTexture(int w, int h) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

void Upload(GLuint id, int x, int y, int w, int h, const void* pixels) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

} // namespace

void TextTextures::ClearPage(GLuint id) {
    // The driver fills the page itself: uploading a page of zeros would first build 16 MiB on
    // the CPU. The caller's framebuffer, scissor and clear state come back as they were.
    GLint drawFbo = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clearColor[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    if (!clearFbo_) glGenFramebuffers(1, &clearFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, clearFbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id, 0);
    bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (!complete) {
        // A driver that cannot draw into the page still gets a transparent one.
        std::vector<uint8_t> clear(size_t(kPageSize) * kPageSize * 4, 0);
        Upload(id, 0, 0, kPageSize, kPageSize, clear.data());
    }
}

TextTextures::~TextTextures() {
    for (auto& [key, t] : cache_)
        if (t.own && t.id) glDeleteTextures(1, &t.id);
    for (auto& p : pages_)
        glDeleteTextures(1, &p.id);
    if (clearFbo_) glDeleteFramebuffers(1, &clearFbo_);
}

std::string TextTextures::KeyOf(const TextRequest& r) {
    std::string k = std::to_string(r.fontSize) + "|" + std::to_string(int(r.bold)) +
                    std::to_string(int(r.italic)) + std::to_string(int(r.richText)) +
                    std::to_string(int(r.align)) + "|" + std::to_string(r.wrapWidth) + "|" +
                    std::to_string(r.lineSpacing) + "|";
    if (r.fontData) k += std::to_string(reinterpret_cast<uintptr_t>(r.fontData.get())) + "|";
    AppendColor(k, r.color);
    k += r.text;
    for (auto& s : r.spans) {
        k += '\x1f';
        k += std::to_string(s.size) + (s.bold ? "b" : "") + (s.italic ? "i" : "");
        AppendColor(k, s.color);
        k += s.text;
    }
    return k;
}

void TextTextures::NewPage() {
    Page p;
    p.id = NewTexture(kPageSize, kPageSize);
    // Pages start transparent; GL leaves new storage undefined.
    ClearPage(p.id);
    pages_.push_back(std::move(p));
    if (pages_.size() == 1) {
        int x, y;
        AllocateOn(pages_[0], 4, 4, &x, &y);
        std::vector<uint8_t> white(4 * 4 * 4, 255);
        Upload(pages_[0].id, x, y, 4, 4, white.data());
    }
}

GLuint TextTextures::whitePage() {
    if (pages_.empty()) NewPage();
    return pages_[0].id;
}

bool TextTextures::AllocateOn(Page& p, int w, int h, int* x, int* y) {
    // Shelves: rows of lines of similar height, filled left to right.
    for (auto& s : p.shelves) {
        if (h <= s.height && h * 4 >= s.height * 3 && s.used + w <= kPageSize) {
            *x = s.used, *y = s.y;
            s.used += w;
            return true;
        }
    }
    if (p.nextY + h > kPageSize || w > kPageSize) return false;
    p.shelves.push_back({p.nextY, h, w});
    *x = 0, *y = p.nextY;
    p.nextY += h;
    return true;
}

bool TextTextures::Allocate(int w, int h, int* page, int* x, int* y) {
    if (pages_.empty()) NewPage();
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (AllocateOn(pages_[i], w, h, x, y)) {
            *page = int(i);
            return true;
        }
    }
    if (int(pages_.size()) >= kMaxPages) {
        // Every page is full: start again and let the lines drawn from now on fill it.
        Reset();
    } else {
        NewPage();
    }
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (AllocateOn(pages_[i], w, h, x, y)) {
            *page = int(i);
            return true;
        }
    }
    return false;
}

void TextTextures::Reset() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (!it->second.own)
            it = cache_.erase(it);
        else
            ++it;
    }
    // The pages stay (quads of this frame may still point at them); their space is free.
    for (auto& p : pages_) {
        p.shelves.clear();
        p.nextY = 0;
        ClearPage(p.id);
    }
    int x, y;
    AllocateOn(pages_[0], 4, 4, &x, &y);
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    Upload(pages_[0].id, x, y, 4, 4, white.data());
}

const TextTexture* TextTextures::Get(const TextRequest& request, int frame, int* uploaded) {
    std::string key = KeyOf(request);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUsed = frame;
        return it->second.id ? &it->second : nullptr;
    }
    TextTexture t;
    t.lastUsed = frame;
    RgbaImage image;
    TextMetrics metrics;
    std::string error;
    if (!TextRasterizer::Shared().Render(request, &image, &metrics, &error)) {
        Debug::LogError("Cannot draw text: " + error);
    } else if (!image.empty()) {
        t.width = image.width;
        t.height = image.height;
        t.baseline = metrics.firstBaseline;
        int page = 0, x = 0, y = 0;
        int pw = image.width + 2 * kPadding, ph = image.height + 2 * kPadding;
        if (pw <= kPageSize && ph <= kPageSize && Allocate(pw, ph, &page, &x, &y)) {
            // Rows arrive top first: the smaller v is the top of the text.
            t.id = pages_[size_t(page)].id;
            Upload(t.id, x + kPadding, y + kPadding, image.width, image.height,
                   image.pixels.data());
            float s = 1.0f / kPageSize;
            t.uv = {float(x + kPadding) * s, float(y + kPadding) * s,
                    float(x + kPadding + image.width) * s, float(y + kPadding + image.height) * s};
        } else {
            t.own = true;
            t.id = NewTexture(image.width, image.height);
            Upload(t.id, 0, 0, image.width, image.height, image.pixels.data());
            t.uv = {0, 0, 1, 1};
        }
        if (uploaded) ++*uploaded;
    }
    auto& stored = cache_[key] = t;
    return stored.id ? &stored : nullptr;
}

void TextTextures::Collect(int frame) {
    // Lines not drawn for a while are forgotten (their atlas space comes back when the
    // atlas starts again); lines with a texture of their own free it now.
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame - it->second.lastUsed > kKeepFrames) {
            if (it->second.own && it->second.id) glDeleteTextures(1, &it->second.id);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::gl
