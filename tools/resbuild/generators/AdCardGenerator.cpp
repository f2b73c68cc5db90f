// "adcard": a promotional card of the house-ad network as a PNG picture (Texture2D X, stored as
// X.png): a top, an arena or a tip drawn flat on the panel colours of the game.
//   {"generator": "adcard", "card": "top" | "arena" | "tip", "size": 720}
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

#include "tools/resbuild/generators/Generators.h"

namespace resbuild {

namespace {

// Channels run from 0 to 1. The alpha is straight, not premultiplied: Shape uses it as a blend
// weight, while the canvas pixels themselves stay at alpha 1.
struct Rgba {
    float r, g, b, a;
};

// Splits 0xRRGGBB into channels of 0 to 1. For 0x3A7BD5 the bytes 58, 123 and 213 become about
// 0.227, 0.482 and 0.835.
Rgba Hex(uint32_t rgb, float a = 1) {
    return {float((rgb >> 16) & 0xFF) / 255.f, float((rgb >> 8) & 0xFF) / 255.f,
            float(rgb & 0xFF) / 255.f, a};
}

// A square, opaque picture that shapes are painted onto in call order, so a later shape covers an
// earlier one. Ellipse, Ring and Polygon each hand Shape a bounding box and an inside test; Rect
// and Line go through Polygon. Pixels are stored row by row from the top, the order in which
// EncodePng reads them.
class Canvas {
public:
    explicit Canvas(int size) : n_(size), px_(size_t(size) * size, Rgba{0, 0, 0, 1}) {}

    void Gradient(Rgba top, Rgba bottom) {
        for (int y = 0; y < n_; ++y) {
            // Dividing by n_ - 1 makes the last row exactly BOTTOM: at size 720, row 719 gives t =
            // 1. The canvas must therefore be at least 2 pixels high, which the size check in
            // GenerateAdCard ensures.
            float t = float(y) / float(n_ - 1);
            Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                   top.b + (bottom.b - top.b) * t, 1};
            for (int x = 0; x < n_; ++x)
                px_[size_t(y) * n_ + x] = c;
        }
    }
    // Paints COLOUR where INSIDE(x, y) holds, with 4 x 4 samples per pixel for smooth edges.
    // Coordinates are in units of a 720 card.
    void Shape(Rgba colour, float x0, float y0, float x1, float y1,
               const std::function<bool(float, float)>& inside) {
        // Pixels per card unit. Drawing code stays in 720 units whatever the output size: at size
        // 360, k is 0.5 and card x 190 falls on pixel 95.
        float k = float(n_) / 720.f;
        // The box is widened by a pixel on each side, because the cast to int drops the fraction
        // and would otherwise cut off partly covered edge pixels. Clamping to the canvas lets a
        // shape hang over the border without writing outside px_.
        int ax = std::max(0, int(x0 * k) - 1), ay = std::max(0, int(y0 * k) - 1);
        int bx = std::min(n_ - 1, int(x1 * k) + 1), by = std::min(n_ - 1, int(y1 * k) + 1);
        for (int y = ay; y <= by; ++y)
            for (int x = ax; x <= bx; ++x) {
                int hits = 0;
                // Samples sit at the centres of a 4 x 4 grid, at offsets 0.125, 0.375, 0.625 and
                // 0.875 of a pixel, and are divided by k to bring them back to card units before
                // the test.
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        if (inside((float(x) + (float(sx) + 0.5f) / 4) / k,
                                   (float(y) + (float(sy) + 0.5f) / 4) / k))
                            ++hits;
                if (!hits) continue;
                // Coverage scales the colour's own alpha: 8 of 16 hits with alpha 0.6 blends 0.3
                // of the colour over what is already there.
                float a = colour.a * float(hits) / 16.f;
                Rgba& p = px_[size_t(y) * n_ + x];
                p = {p.r + (colour.r - p.r) * a, p.g + (colour.g - p.g) * a,
                     p.b + (colour.b - p.b) * a, 1};
            }
    }
    // Points are inside where the normalised distance from the centre is at most 1. Both radii
    // must be non-zero, since they are divisors.
    void Ellipse(Rgba c, float cx, float cy, float rx, float ry) {
        Shape(c, cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
            float dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1;
        });
    }
    // The hole is a second ellipse with both radii reduced by WIDTH, so the band is WIDTH thick
    // along the axes. Radii 180 and 56 with width 14 leave a hole of 166 by 42. WIDTH must be
    // smaller than both radii.
    void Ring(Rgba c, float cx, float cy, float rx, float ry, float width) {
        Shape(c, cx - rx, cy - ry, cx + rx, cy + ry, [=](float x, float y) {
            float dx = (x - cx) / rx, dy = (y - cy) / ry;
            float ix = (x - cx) / (rx - width), iy = (y - cy) / (ry - width);
            return dx * dx + dy * dy <= 1 && ix * ix + iy * iy > 1;
        });
    }
    // Takes the corners in order around the outline, in either direction; the last one joins back
    // to the first. The bounding box handed to Shape is worked out from the corners.
    void Polygon(Rgba c, std::vector<std::pair<float, float>> pts) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto [x, y] : pts) {
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        Shape(c, x0, y0, x1, y1, [pts](float x, float y) {
            bool in = false;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                auto [xi, yi] = pts[i];
                auto [xj, yj] = pts[j];
                // Even-odd rule: each edge crossed by a ray going right from the point flips the
                // answer. The first test is true only when the edge's ends lie on different sides
                // of y, so a horizontal edge is skipped and yj - yi is not zero in the division.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
            }
            return in;
        });
    }
    void Rect(Rgba c, float x0, float y0, float x1, float y1) {
        Polygon(c, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    // A thick line from (x0, y0) to (x1, y1).
    void Line(Rgba c, float x0, float y0, float x1, float y1, float width) {
        float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
        // Half the width along the unit normal, added on one side and subtracted on the other to
        // give the four corners. The two ends must differ, as the normal is divided by the line's
        // length.
        float nx = -dy / len * width / 2, ny = dx / len * width / 2;
        Polygon(c,
                {{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        out.reserve(px_.size() * 4);
        for (auto& p : px_) {
            // Rounds to the nearest byte instead of truncating, so 0.5 gives 128. The fixed 255
            // below keeps the picture fully opaque.
            out.push_back(uint8_t(std::lround(std::clamp(p.r, 0.f, 1.f) * 255)));
            out.push_back(uint8_t(std::lround(std::clamp(p.g, 0.f, 1.f) * 255)));
            out.push_back(uint8_t(std::lround(std::clamp(p.b, 0.f, 1.f) * 255)));
            out.push_back(255);
        }
        return out;
    }
    int size() const { return n_; }

private:
    int n_;
    std::vector<Rgba> px_;
};

// Painted back to front: the shadow and spin rings first, then the body, the disc with its trim
// and pattern, and the spindle last so that it stands on the disc.
void DrawTop(Canvas& c) {
    c.Ellipse(Hex(0x0B1220, 0.6f), 360, 640, 190, 34); // shadow
    // Each ring is wider and fainter than the one before: radii 250 x 90, 290 x 106 and 330 x 122
    // with alpha 0.25, 0.18 and 0.11. The widest reaches x = 690, still on the card.
    for (int i = 0; i < 3; ++i)                        // the spin
        c.Ring(Hex(0xF4F6FA, 0.25f - 0.07f * float(i)), 360, 330, 250 + 40 * float(i),
               90 + 16 * float(i), 6);
    c.Polygon(Hex(0x3A7BD5), {{190, 330}, {530, 330}, {372, 610}, {348, 610}});
    // Repaints the half right of x = 360 in a darker blue, which gives the flat body a shaded
    // side.
    c.Polygon(Hex(0x2F5FA8), {{360, 330}, {530, 330}, {372, 610}, {360, 610}});
    c.Ellipse(Hex(0xFFB627), 360, 330, 180, 56);
    c.Ring(Hex(0xFF0000), 360, 330, 180, 56, 14); // tier trim
    for (int i = 0; i < 6; ++i) {                 // the pattern that shows the spin
        float a = float(i) * std::numbers::pi_v<float> / 3;
        c.Line(Hex(0xE4572E), 360, 330, 360 + 150 * std::cos(a), 330 + 44 * std::sin(a), 12);
    }
    c.Rect(Hex(0xF4F6FA), 346, 200, 374, 330); // spindle
    c.Ellipse(Hex(0xF4F6FA), 360, 200, 26, 12);
}

void DrawArena(Canvas& c) {
    c.Ellipse(Hex(0x0B1220), 360, 610, 300, 60); // the catch floor far below
    c.Ellipse(Hex(0xFFB627), 360, 380, 320, 150);
    // Smaller than the ellipse beneath it by 30 across and 22 down, so a yellow rim stays visible
    // around the floor.
    c.Ellipse(Hex(0x3CB371), 360, 380, 290, 128);
    c.Ring(Hex(0x2E8B57), 360, 380, 200, 88, 8);
    c.Ring(Hex(0x2E8B57), 360, 380, 100, 44, 8);
    const struct {
        float x, y;
        uint32_t colour;
    } tops[] = {{250, 350, 0xE4572E}, {450, 330, 0x3A7BD5}, {380, 440, 0xFF00FF}};
    // Each top is finished before the next begins, so where two overlap the later entry lies in
    // front. All its parts are offsets from (x, y).
    for (auto t : tops) {
        c.Ellipse(Hex(0x0B1220, 0.5f), t.x, t.y + 26, 46, 12);
        c.Polygon(Hex(t.colour), {{t.x - 40, t.y - 10}, {t.x + 40, t.y - 10}, {t.x, t.y + 30}});
        c.Ellipse(Hex(0xF4F6FA), t.x, t.y - 10, 40, 14);
        c.Rect(Hex(0xF4F6FA), t.x - 5, t.y - 44, t.x + 5, t.y - 10);
    }
}

void DrawTip(Canvas& c) {
    for (int i = 0; i < 10; ++i) { // rays
        // Ten rays 36 degrees apart, turned by 0.3 radians. They start 200 units from the centre,
        // leaving a gap of 50 around the bulb of radius 150.
        float a = float(i) * std::numbers::pi_v<float> / 5 + 0.3f;
        c.Line(Hex(0xFFEB04, 0.8f), 360 + 200 * std::cos(a), 300 + 200 * std::sin(a),
               360 + 270 * std::cos(a), 300 + 270 * std::sin(a), 18);
    }
    c.Ellipse(Hex(0xFFEB04), 360, 300, 150, 150);
    c.Ellipse(Hex(0xFFF7A0), 310, 250, 46, 46); // shine
    c.Polygon(Hex(0xFFEB04), {{280, 400}, {440, 400}, {410, 470}, {310, 470}});
    c.Rect(Hex(0xA9B4C8), 300, 470, 420, 500);
    c.Rect(Hex(0x8893A8), 306, 508, 414, 536);
    c.Rect(Hex(0xA9B4C8), 316, 544, 404, 570);
    const float filament[][2] = {{310, 350}, {335, 300}, {360, 350}, {385, 300}, {410, 350}};
    // Five points make four strokes, so the loop stops one short of the last point.
    for (int i = 0; i + 1 < 5; ++i)
        c.Line(Hex(0xE4572E), filament[i][0], filament[i][1], filament[i + 1][0],
               filament[i + 1][1], 12);
}

// Called by libpng for each piece of output; the pointer fetched here is the string that EncodePng
// passed to png_set_write_fn.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// RGBA must hold size * size * 4 bytes, top row first. The PNG is appended to OUT, which may
// already hold part of it when false is returned.
bool EncodePng(const std::vector<uint8_t>& rgba, int size, std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero, so a
    // failure in a call below ends in this cleanup. The jump target must be set before the first
    // of those calls.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, WriteBytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(size), png_uint_32(size), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + size_t(y) * size * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool GenerateAdCard(const GeneratorInput& in, std::vector<GeneratedAsset>& out,
                    std::string* error) {
    std::string card;
    int64_t size = 720;
    try {
        // A missing key falls back to the default, while a value of the wrong type throws and is
        // turned into an error message. A missing "card" becomes an empty string, which the choice
        // of drawing below rejects.
        card = in.params.value("card", std::string());
        size = in.params.value("size", size);
    } catch (const std::exception& e) {
        *error = std::string("bad adcard settings: ") + e.what();
        return false;
    }
    // Checked while still 64 bits wide, so a huge number cannot wrap into range when it is
    // narrowed to int below.
    if (size < 64 || size > 2048) {
        *error = "adcard size out of range (64-2048)";
        return false;
    }
    Canvas c{static_cast<int>(size)};
    c.Gradient(Hex(0x24395E), Hex(0x0E1726));
    if (card == "top")
        DrawTop(c);
    else if (card == "arena")
        DrawArena(c);
    else if (card == "tip")
        DrawTip(c);
    else {
        *error = "adcard \"card\" must be \"top\", \"arena\" or \"tip\", not \"" + card + "\"";
        return false;
    }
    std::string png;
    if (!EncodePng(c.Bytes(), int(size), &png)) {
        *error = "adcard: the picture could not be encoded";
        return false;
    }
    // Reached only once the picture is complete, so a failed call adds nothing to OUT.
    out.push_back({in.stem, in.stem + ".png", "Texture2D", std::move(png), {{"card", card}}});
    return true;
}

} // namespace resbuild
