/*
 * Computes the application icon by pure maths, one pixel at a time, with no state kept between
 * pixels. DrawTopIcon lays a grid of sample points over each pixel, asks Sample for the colour at
 * each point and averages the answers into one RGBA pixel. Sample stacks its layers from back to
 * front with Over, so the order of its blocks decides what covers what.
 */
#include "tools/icon/TopIcon.h"

#include <algorithm>
#include <cmath>

namespace icon {
namespace {

struct Rgba {
    float r, g, b, a;
};

Rgba Hex(unsigned rgb, float a = 1.f) {
    return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
            float(rgb & 0xFF) / 255.f, a};
}

// Straight-alpha "over".
Rgba Over(Rgba top, Rgba under) {
    float a = top.a + under.a * (1.f - top.a);
    // Nothing visible in either layer: leave before the division by a below.
    if (a <= 0.f) return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1.f - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

Rgba Shade(Rgba c, float k) {
    return {std::clamp(c.r * k, 0.f, 1.f), std::clamp(c.g * k, 0.f, 1.f),
            std::clamp(c.b * k, 0.f, 1.f), c.a};
}

// Colour of one sample at (x, y) in the unit square, y down.
Rgba Sample(float x, float y) {
    Rgba c{0, 0, 0, 0};
    // Rounded square background.
    float qx = std::max(std::abs(x - 0.5f) - 0.30f, 0.f);
    float qy = std::max(std::abs(y - 0.5f) - 0.30f, 0.f);
    // The inner half-width 0.30 plus the corner radius 0.18 puts the edges at 0.02 and 0.98. At
    // (0.05, 0.05) both offsets are 0.15, the distance is 0.21 and the sample stays transparent.
    if (std::sqrt(qx * qx + qy * qy) > 0.18f) return c;
    c = Over(Hex(0x0E1726), c);
    float glow = std::max(0.f, 1.f - std::hypot(x - 0.5f, y - 0.62f) / 0.45f);
    c = Over(Hex(0x24395E, glow * 0.8f), c);

    // Motion arcs round the body: the top is spinning.
    float ex = (x - 0.5f) / 0.40f, ey = (y - 0.50f) / 0.13f;
    float ring = std::sqrt(ex * ex + ey * ey);
    if (std::abs(ring - 1.f) < 0.045f && y > 0.50f && std::abs(x - 0.5f) > 0.12f)
        c = Over(Hex(0xF4F6FA, 0.55f), c);

    // Shadow on the floor under the tip.
    float sx = (x - 0.5f) / 0.16f, sy = (y - 0.86f) / 0.03f;
    if (sx * sx + sy * sy < 1.f) c = Over(Hex(0x0B1220, 0.7f), c);

    // Body: a wide lens, flat-ish on top, narrowing to the tip.
    float dx = std::abs(x - 0.5f);
    // The half-width grows from 0 at y 0.36 to 0.33 at y 0.50, then shrinks to 0 at 0.84; at 0.67
    // it is 0.33 * 0.5^1.4, about 0.125.
    if (y >= 0.36f && y <= 0.84f) {
        float half;
        if (y < 0.50f)
            half = 0.33f * std::sqrt(std::max(0.f, 1.f - std::pow((0.50f - y) / 0.14f, 2.f)));
        else
            half = 0.33f * std::pow(1.f - (y - 0.50f) / 0.34f, 1.4f);
        if (dx < half) {
            Rgba body = Hex(0xFFB627);
            // Light from the upper left, stripes that wrap round the body.
            float u = (x - 0.5f) / std::max(half, 1e-3f);
            // At y 0.5 this runs from 1.10 at the left rim to 0.75 at the right; Shade clamps what
            // goes past 1.
            float light = 0.75f + 0.35f * (1.f - (u + 1.f) * 0.5f) - 0.25f * (y - 0.5f);
            if (std::abs(y - 0.50f) < 0.025f) body = Hex(0xE4572E);
            if (y > 0.58f && y < 0.62f) body = Hex(0x3A7BD5);
            c = Over(Shade(body, light), c);
        }
    }
    // Spindle on top.
    if (dx < 0.035f && y > 0.18f && y < 0.40f) c = Over(Shade(Hex(0xE4572E), 1.05f - dx * 4), c);
    float kx = (x - 0.5f) / 0.05f, ky = (y - 0.18f) / 0.03f;
    if (kx * kx + ky * ky < 1.f) c = Over(Hex(0xF4F6FA), c);
    return c;
}

} // namespace

engine::RgbaImage DrawTopIcon(int size) {
    size = std::max(size, 16);
    engine::RgbaImage image(size, size);
    constexpr int kGrid = 4; // samples per pixel side
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    Rgba s = Sample((float(px) + (float(sx) + 0.5f) / kGrid) / float(size),
                                    (float(py) + (float(sy) + 0.5f) / kGrid) / float(size));
                    // Colours are weighted by alpha so that the black of transparent samples does
                    // not darken the rim. With 4 of 16 samples inside, the colour is the mean of
                    // those 4 and the alpha byte is 64.
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            uint8_t* p = image.At(px, py);
            auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
            p[0] = a > 0 ? byte(r / a) : 0;
            p[1] = a > 0 ? byte(g / a) : 0;
            p[2] = a > 0 ? byte(b / a) : 0;
            p[3] = byte(a / (kGrid * kGrid));
        }
    }
    return image;
}

} // namespace icon
