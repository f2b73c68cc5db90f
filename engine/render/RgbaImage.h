#pragma once
// RgbaImage: 8-bit RGBA pixels with straight alpha, top row first.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* At(int x, int y) {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
    const uint8_t* At(int x, int y) const {
        return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
    Color ColorAt(int x, int y) const {
        const uint8_t* p = At(x, y);
        return Color::FromBytes(p[0], p[1], p[2], p[3]);
    }
};

// Writes IMAGE as a PNG file; false with ERROR set when it cannot.
bool SavePng(const RgbaImage& image, const std::string& path, std::string* error = nullptr);
// Reads a PNG (or JPEG, BMP, TGA, GIF) into straight-alpha RGBA.
bool LoadImageFile(const std::string& path, RgbaImage* image, std::string* error = nullptr);

} // namespace engine
