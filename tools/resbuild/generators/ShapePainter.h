#pragma once
// Draws flat pictures from simple shape descriptors into an RGBA cell, smoothing edges by
// sampling each pixel 4 x 4 times. Coordinates run 0..1 across the cell, x to the right and y
// downwards; radii and widths are fractions of the cell's height, so a disc stays round on a
// wide flag.
//
//   {"h": ["#FF9933", "#FFFFFF", "#138808"]}            horizontal bands, top first
//   {"v": ["#002395", "#FFFFFF", "#ED2939"], "weights": [1, 1, 1]}   vertical bands
//   {"rect": [x, y, w, h], "color": "#..."}             also a flag's canton
//   {"rrect": [x, y, w, h, radius], "color": "#..."}    a rectangle with rounded corners
//   {"disc": [cx, cy, r], "color": "#..."}
//   {"ring": [cx, cy, r, width], "color": "#..."}
//   {"star": [cx, cy, r], "color": "#...", "angle": 0}  five points, one upwards
//   {"cross": [cx, cy, width], "color": "#..."}          a bar each way through (cx, cy)
//   {"line": [x0, y0, x1, y1, width], "color": "#..."}  a thick segment (saltires)
//   {"poly": [[x, y], ...], "color": "#..."}             any simple polygon
//   {"dots": [x0, y0, x1, y1, columns, rows, r], "color": "#..."}   a grid of small discs
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace resbuild {

class ShapePainter {
public:
    // A WIDTH x HEIGHT cell of transparent pixels.
    ShapePainter(int width, int height);

    // Paints the shapes in order, each over the earlier ones. False with ERROR naming the
    // shape (by its index) that cannot be read.
    bool Paint(const nlohmann::json& shapes, std::string* error);

    int width() const { return width_; }
    int height() const { return height_; }
    // WIDTH * HEIGHT * 4 bytes, straight alpha, top row first.
    std::vector<uint8_t> Pixels() const;

private:
    struct Rgba {
        float r = 0, g = 0, b = 0, a = 0;
    };
    bool PaintOne(const nlohmann::json& shape, std::string* error);
    // Covers the pixels where INSIDE holds (in cell units) with COLOR.
    template <class Inside> void Cover(const Rgba& color, const Inside& inside);

    int width_, height_;
    std::vector<Rgba> pixels_; // premultiplied
};

} // namespace resbuild
