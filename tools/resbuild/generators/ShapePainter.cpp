/*
 * Rasterises a list of JSON shapes into a grid of float pixels and turns the result into bytes.
 * Paint hands the shapes in list order to PaintOne, which picks the kind by the key present,
 * scales its fractions to pixels and builds a test for whether a point lies inside. Cover runs
 * that test over the whole cell and blends the colour into pixels_, which holds the picture
 * between calls. Pixels reads that state without changing it, so it can be called after any number
 * of Paint calls.
 */
#include "tools/resbuild/generators/ShapePainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace resbuild {

namespace {

// Gives 16 samples a pixel, so edge cover moves in steps of 1/16. The cost of each shape grows
// with the square of this number.
constexpr int kSamples = 4; // per axis

struct Point {
    double x, y;
};

// OUT is filled only on success. The digits are checked before std::stoul sees them, so bad text
// returns false here instead of throwing.
bool ParseColor(const nlohmann::json& j, float out[4]) {
    if (!j.is_string()) return false;
    std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    // Opaque unless the text has nine characters, in which case the loop runs a fourth time and
    // overwrites this with the given alpha.
    out[3] = 1;
    for (size_t i = 0; 1 + i * 2 < s.size(); ++i)
        out[i] = float(std::stoul(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
    return true;
}

// The exact count lets callers index OUT without further checks. After a failure OUT may be partly
// filled, so it must not be used.
bool Numbers(const nlohmann::json& j, size_t count, std::vector<double>& out) {
    if (!j.is_array() || j.size() != count) return false;
    out.clear();
    for (auto& v : j) {
        if (!v.is_number()) return false;
        out.push_back(v.get<double>());
    }
    return true;
}

// Even-odd test: counts the edges crossed by a ray running from the point towards larger x, and an
// odd count means inside. The first and last points are joined, so the list need not repeat its
// start.
bool InPolygon(const std::vector<Point>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point &a = poly[i], &b = poly[j];
        // Comparing with > on both ends counts a vertex shared by two edges once when the outline
        // passes through it. It also skips horizontal edges, which keeps the division by b.y - a.y
        // away from zero.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

} // namespace

ShapePainter::ShapePainter(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}

// Blends COLOR over the existing pixels in proportion to how many samples INSIDE accepts. INSIDE
// gets pixel positions, not 0..1 fractions, and is called 16 times for every pixel of the cell.
template <class Inside> void ShapePainter::Cover(const Rgba& color, const Inside& inside) {
    for (int py = 0; py < height_; ++py)
        for (int px = 0; px < width_; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Positions in pixels of the cell; the shapes convert as they need.
                    double x = px + (sx + 0.5) / kSamples, y = py + (sy + 0.5) / kSamples;
                    if (inside(x, y)) ++hits;
                }
            if (hits == 0) continue;
            // With 8 of 16 samples inside and an alpha of 0.5, cover is 0.25: the pixel takes a
            // quarter of the new colour and keeps three quarters of what it had.
            float cover = float(hits) / float(kSamples * kSamples) * color.a;
            Rgba& p = pixels_[size_t(py) * size_t(width_) + size_t(px)];
            p.r = color.r * cover + p.r * (1 - cover);
            p.g = color.g * cover + p.g * (1 - cover);
            p.b = color.b * cover + p.b * (1 - cover);
            p.a = cover + p.a * (1 - cover);
        }
}

// Stops at the first shape that fails; the shapes before it stay painted in pixels_.
bool ShapePainter::Paint(const nlohmann::json& shapes, std::string* error) {
    if (!shapes.is_array()) {
        *error = "\"shapes\" must be a list";
        return false;
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        std::string why;
        if (!PaintOne(shapes[i], &why)) {
            *error = "shape " + std::to_string(i) + ": " + why;
            return false;
        }
    }
    return true;
}

// The first key found in the order tested below decides the shape, so an object with both "rect"
// and "disc" is drawn as a rect only.
bool ShapePainter::PaintOne(const nlohmann::json& s, std::string* error) {
    if (!s.is_object()) {
        *error = "expected an object";
        return false;
    }
    const double w = width_, h = height_;
    auto colorOf = [&](const nlohmann::json& j, Rgba& c) {
        float v[4];
        if (!ParseColor(j, v)) {
            *error = "a colour must be \"#RRGGBB\" or \"#RRGGBBAA\"";
            return false;
        }
        // Stored premultiplied by the cover only; the colour's own alpha scales the cover.
        c = {v[0], v[1], v[2], v[3]};
        return true;
    };
    auto bands = [&](const nlohmann::json& colors, bool horizontal) {
        if (!colors.is_array() || colors.empty()) {
            *error = "bands need a list of colours";
            return false;
        }
        std::vector<double> weights(colors.size(), 1.0);
        if (s.contains("weights") && !Numbers(s["weights"], colors.size(), weights)) {
            *error = "\"weights\" must have one number per band";
            return false;
        }
        double total = 0;
        for (double x : weights)
            total += x;
        // Guards the divisions by total below.
        if (!(total > 0)) {
            *error = "band weights must add up to more than zero";
            return false;
        }
        double at = 0;
        for (size_t i = 0; i < colors.size(); ++i) {
            Rgba c;
            if (!colorOf(colors[i], c)) return false;
            // Weights 1, 2, 1 give the ranges 0 to 0.25, 0.25 to 0.75 and 0.75 to 1. Each end is
            // the next start and is excluded by the test, so a sample on a border is not painted
            // twice.
            double from = at / total, to = (at + weights[i]) / total;
            at += weights[i];
            Cover(c, [&](double x, double y) {
                double f = horizontal ? y / h : x / w;
                return f >= from && f < to;
            });
        }
        return true;
    };
    // Bands are handled before "color" is read because they carry their own list of colours.
    if (s.contains("h")) return bands(s["h"], true);
    if (s.contains("v")) return bands(s["v"], false);

    Rgba c;
    // A missing "color" arrives as null, which fails the parse, so every shape below must name
    // one.
    if (!colorOf(s.value("color", nlohmann::json()), c)) return false;
    std::vector<double> n;
    if (s.contains("rect")) {
        if (!Numbers(s["rect"], 4, n)) return (*error = "\"rect\" is [x, y, w, h]", false);
        Cover(c, [&](double x, double y) {
            double u = x / w, v = y / h;
            // The far edges are excluded, so rects that share an edge do not both claim a sample
            // lying on it.
            return u >= n[0] && u < n[0] + n[2] && v >= n[1] && v < n[1] + n[3];
        });
        return true;
    }
    if (s.contains("rrect")) {
        if (!Numbers(s["rrect"], 5, n))
            return (*error = "\"rrect\" is [x, y, w, h, radius]", false);
        // Radius in pixels of the height, like a disc's; corners are quarter circles.
        double x0 = n[0] * w, y0 = n[1] * h, x1 = x0 + n[2] * w, y1 = y0 + n[3] * h;
        // Capped at half the shorter side; a larger radius would cross the limits passed to
        // std::clamp below, which requires low <= high.
        double r = std::min({n[4] * h, (x1 - x0) / 2, (y1 - y0) / 2});
        Cover(c, [&](double x, double y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            // Finds the nearest point of the rectangle shrunk by r on each side. With x0 = y0 = 0
            // and r = 10, the point (2, 2) is measured from (10, 10), about 11.3 away, and so
            // falls outside the corner.
            double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
            return std::hypot(x - cx, y - cy) <= r;
        });
        return true;
    }
    if (s.contains("disc")) {
        if (!Numbers(s["disc"], 3, n)) return (*error = "\"disc\" is [cx, cy, r]", false);
        double cx = n[0] * w, cy = n[1] * h, r = n[2] * h;
        Cover(c, [&](double x, double y) { return std::hypot(x - cx, y - cy) <= r; });
        return true;
    }
    if (s.contains("ring")) {
        if (!Numbers(s["ring"], 4, n)) return (*error = "\"ring\" is [cx, cy, r, width]", false);
        // The radius runs to the middle of the stroke: in a cell 100 high, r 0.4 and width 0.1
        // cover distances 35 to 45.
        double cx = n[0] * w, cy = n[1] * h, r = n[2] * h, half = n[3] * h / 2;
        Cover(c,
              [&](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - r) <= half; });
        return true;
    }
    if (s.contains("cross")) {
        if (!Numbers(s["cross"], 3, n)) return (*error = "\"cross\" is [cx, cy, width]", false);
        double cx = n[0] * w, cy = n[1] * h, half = n[2] * h / 2;
        Cover(c, [&](double x, double y) {
            // One test for both bars, so a translucent colour is not blended twice where they
            // meet. The bars reach the edges of the cell.
            return std::abs(x - cx) <= half || std::abs(y - cy) <= half;
        });
        return true;
    }
    if (s.contains("line")) {
        if (!Numbers(s["line"], 5, n))
            return (*error = "\"line\" is [x0, y0, x1, y1, width]", false);
        double ax = n[0] * w, ay = n[1] * h, bx = n[2] * w, by = n[3] * h, half = n[4] * h / 2;
        double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        Cover(c, [&](double x, double y) {
            // t is the nearest place along the segment, 0 at the start and 1 at the end. Clamping
            // it gives round ends, and a segment of no length becomes a disc.
            double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0;
            return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= half;
        });
        return true;
    }
    auto polygon = [&](const std::vector<Point>& poly) {
        Cover(c, [&](double x, double y) { return InPolygon(poly, x, y); });
    };
    if (s.contains("star")) {
        if (!Numbers(s["star"], 3, n)) return (*error = "\"star\" is [cx, cy, r]", false);
        double angle = s.value("angle", 0.0) * std::numbers::pi / 180;
        std::vector<Point> poly;
        // Outer and inner corners alternate every 36 degrees; 0.382 is the inner to outer ratio of
        // a regular five-pointed star. Starting at minus a quarter turn points the first tip up,
        // as y grows downwards, and a positive angle turns the star clockwise.
        for (int k = 0; k < 10; ++k) {
            double r = (k % 2 == 0 ? n[2] : n[2] * 0.382) * h;
            double a = angle - std::numbers::pi / 2 + k * std::numbers::pi / 5;
            poly.push_back({n[0] * w + r * std::cos(a), n[1] * h + r * std::sin(a)});
        }
        polygon(poly);
        return true;
    }
    if (s.contains("poly")) {
        const auto& p = s["poly"];
        if (!p.is_array() || p.size() < 3)
            return (*error = "\"poly\" needs three or more points", false);
        std::vector<Point> poly;
        for (auto& pt : p) {
            if (!Numbers(pt, 2, n)) return (*error = "a \"poly\" point is [x, y]", false);
            poly.push_back({n[0] * w, n[1] * h});
        }
        polygon(poly);
        return true;
    }
    if (s.contains("dots")) {
        if (!Numbers(s["dots"], 7, n) || n[4] < 1 || n[5] < 1)
            return (*error = "\"dots\" is [x0, y0, x1, y1, columns, rows, r]", false);
        // Fractions are dropped, and the check above keeps both counts at 1 or more.
        int cols = int(n[4]), rows = int(n[5]);
        double r = n[6] * h;
        Cover(c, [&](double x, double y) {
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < cols; ++i) {
                    // Three columns from 0.2 to 0.8 stand at 0.2, 0.5 and 0.8. A single column
                    // stands at x0, which also avoids dividing by zero.
                    double cx = (n[0] + (cols > 1 ? (n[2] - n[0]) * i / (cols - 1) : 0)) * w;
                    double cy = (n[1] + (rows > 1 ? (n[3] - n[1]) * j / (rows - 1) : 0)) * h;
                    if (std::hypot(x - cx, y - cy) <= r) return true;
                }
            return false;
        });
        return true;
    }
    *error = "unknown shape (h, v, rect, rrect, disc, ring, star, cross, line, poly or dots)";
    return false;
}

std::vector<uint8_t> ShapePainter::Pixels() const {
    std::vector<uint8_t> out(pixels_.size() * 4);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        const Rgba& p = pixels_[i];
        auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        float a = p.a;
        // Undoes the premultiplying: a stored red of 0.25 at alpha 0.5 comes out as 0.5, byte 128.
        // Untouched pixels have alpha 0 and become four zero bytes.
        out[i * 4 + 0] = byte(a > 0 ? p.r / a : 0);
        out[i * 4 + 1] = byte(a > 0 ? p.g / a : 0);
        out[i * 4 + 2] = byte(a > 0 ? p.b / a : 0);
        out[i * 4 + 3] = byte(a);
    }
    return out;
}

} // namespace resbuild
