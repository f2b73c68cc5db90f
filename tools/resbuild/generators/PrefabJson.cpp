/*
 * Converts colours between 0..1 channels and "#RRGGBB" text, so that a tint can be computed and
 * still be stored as prefab JSON text.
 */
#include "tools/resbuild/generators/PrefabJson.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace resbuild::prefab {

std::string Hex(float r, float g, float b) {
    // Adding 0.5 rounds instead of truncating: 0.5 becomes 128, written 80.
    auto channel = [](float v) { return int(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(r), channel(g), channel(b));
    return text;
}

std::string Shade(const std::string& color, float factor) {
    if (color.size() < 7 || color[0] != '#') return color;
    auto read = [&](int at) {
        return float(std::strtol(color.substr(size_t(at), 2).c_str(), nullptr, 16)) / 255.0f;
    };
    float c[3] = {read(1), read(3), read(5)};
    // A factor of 1.5 moves 0.4 half way to 1, giving 0.7.
    for (float& v : c)
        v = factor <= 1 ? v * factor : v + (1 - v) * (factor - 1);
    return Hex(c[0], c[1], c[2]);
}

} // namespace resbuild::prefab
