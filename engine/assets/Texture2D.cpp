/*
 * Holds an image as one packed byte array whose length is kept at width * height * 4. Resize sets
 * that length and SetPixels refuses any other, so the pixel accessors need to check only their
 * coordinates. Each successful write raises version.
 */
#include "engine/assets/Texture2D.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
uint8_t ToByte(float v) {
    // Clamps before scaling so the result fits a byte, then rounds: 0.5 becomes 127.5 and is
    // stored as 128.
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
} // namespace

Texture2D::Texture2D(std::string n, int w, int h) {
    name = std::move(n);
    Resize(w, h);
}

void Texture2D::Resize(int w, int h) {
    width_ = std::max(0, w);
    height_ = std::max(0, h);
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    ++version;
}

bool Texture2D::SetPixels(std::vector<uint8_t> rgba) {
    if (rgba.size() != size_t(width_) * size_t(height_) * 4) return false;
    pixels_ = std::move(rgba);
    ++version;
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // In a texture 4 pixels wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
    ++version;
}

void Texture2D::Fill(const Color& c) {
    uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(px, px + 4, &pixels_[i]);
    ++version;
}

std::shared_ptr<Texture2D> Texture2D::whiteTexture() {
    // Built on the first call and shared afterwards, so a change made through one pointer shows
    // for every user.
    static std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>("White", 4, 4);
        t->Fill(Color::white());
        return t;
    }();
    return white;
}

} // namespace engine
