#include "engine/render/gl/TextTextures.h"

#include <cstring>

#include "engine/core/Debug.h"

namespace engine::gl {

namespace {
// Frames a text texture survives without being drawn (a closed panel that opens again
// soon keeps its text).
constexpr int kKeepFrames = 300;

void AppendColor(std::string& k, const Color& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f,%.4f,%.4f,%.4f;", c.r, c.g, c.b, c.a);
    k += buf;
}
} // namespace

TextTextures::~TextTextures() {
    for (auto& [key, t] : cache_)
        if (t.id) glDeleteTextures(1, &t.id);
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
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows arrive top first: v = 0 is the top of the text.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.width = image.width;
        t.height = image.height;
        t.baseline = metrics.firstBaseline;
        if (uploaded) ++*uploaded;
    }
    auto& stored = cache_[key] = t;
    return stored.id ? &stored : nullptr;
}

void TextTextures::Collect(int frame) {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame - it->second.lastUsed > kKeepFrames) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::gl
