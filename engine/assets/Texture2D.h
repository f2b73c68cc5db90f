#pragma once
// Texture2D: an RGBA image on the CPU. Row 0 of `pixels` is the bottom row, as GL expects;
// the renderer uploads it and re-uploads when `version` changes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Color.h"

namespace engine {

enum class FilterMode { Point = 0, Bilinear = 1 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

class Texture2D : public Asset {
public:
    static constexpr const char* kKind = "Texture2D";
    const char* kind() const override { return kKind; }

    Texture2D() = default;
    // A WIDTH x HEIGHT texture of transparent black.
    Texture2D(std::string name, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // width * height * 4 bytes, red first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Replaces the pixels; false (nothing changed) when the size does not match.
    bool SetPixels(std::vector<uint8_t> rgba);
    void Resize(int width, int height); // clears the pixels

    Color GetPixel(int x, int y) const; // clear outside the texture
    void SetPixel(int x, int y, const Color& c);
    void Fill(const Color& c);

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    // Bumped on every change of the pixels or size.
    uint64_t version = 0;

    // A shared 4 x 4 opaque white texture: what an image without a sprite draws with.
    static std::shared_ptr<Texture2D> whiteTexture();

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace engine
