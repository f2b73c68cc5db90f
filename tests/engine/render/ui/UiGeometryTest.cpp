/*
 * Builds triangle lists for UI images and checks them by area, centroid and texture coordinates,
 * so most checks do not depend on how a shape is cut into triangles. Vertices come in threes, and
 * y grows upwards. Expected values follow from simple figures on a 100 x 100 square or from
 * subtracting one rectangle from another.
 */
#include <gtest/gtest.h>

#include "engine/render/ui/UiGeometry.h"

using namespace engine;
using namespace engine::ui;

namespace {
// With the whole texture on a 100 x 100 square, a vertex's texture coordinate is its position
// divided by 100.
const UvRect kFull{0, 0, 1, 1};

// Weights the centre of each triangle by its area, so a different cut of the same shape gives the
// same point. With no area it returns (0, 0), which the empty case expects.
glm::vec2 Centroid(const UiTriangles& t) {
    glm::vec2 sum(0);
    float area = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        UiTriangles one(t.begin() + long(i), t.begin() + long(i) + 3);
        float a = Area(one);
        sum += a * (t[i].position + t[i + 1].position + t[i + 2].position) / 3.0f;
        area += a;
    }
    return area > 0 ? sum / area : glm::vec2(0);
}
} // namespace

TEST(UiGeometry, FillsCoverTheirShareOnTheRightSide) {
    const Rect square(0, 0, 100, 100);
    struct Case {
        const char* name;
        Fill fill;
        float share;
        glm::vec2 centroid; // where the shown part sits
    };
    // The radial eighth is the triangle (50,50), (50,0), (0,0): its mean is (100/3, 50/3). The
    // radial 90 half is (0,0), (0,100), (100,100), giving (100/3, 200/3).
    std::vector<Case> cases = {
        {"horizontal from left", {FillMethod::Horizontal, 0, 0.3f, true}, 0.3f, {15, 50}},
        {"horizontal from right", {FillMethod::Horizontal, 1, 0.3f, true}, 0.3f, {85, 50}},
        {"vertical from top", {FillMethod::Vertical, 1, 0.5f, true}, 0.5f, {50, 75}},
        {"radial 360 quarter", {FillMethod::Radial360, 0, 0.25f, true}, 0.25f, {25, 25}},
        {"radial 360 eighth", {FillMethod::Radial360, 0, 0.125f, true}, 0.125f,
         {100.0f / 3, 50.0f / 3}},
        {"radial 360 anticlockwise", {FillMethod::Radial360, 0, 0.25f, false}, 0.25f, {75, 25}},
        {"radial 360 full", {FillMethod::Radial360, 2, 1, true}, 1, {50, 50}},
        {"radial 180 half", {FillMethod::Radial180, 0, 0.5f, true}, 0.5f, {25, 50}},
        {"radial 90 half", {FillMethod::Radial90, 0, 0.5f, true}, 0.5f, {100.0f / 3, 200.0f / 3}},
        {"empty", {FillMethod::Radial360, 0, 0, true}, 0, {0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        UiTriangles t;
        AddFilled(t, square, kFull, c.fill, Color::white());
        EXPECT_NEAR(Area(t), c.share * 10000, 1);
        glm::vec2 at = Centroid(t);
        EXPECT_NEAR(at.x, c.centroid.x, 0.5f);
        EXPECT_NEAR(at.y, c.centroid.y, 0.5f);
        for (auto& v : t) {
            // A partial fill must crop the picture, not squeeze it: a cut at x = 30 needs u = 0.3.
            EXPECT_NEAR(v.uv.x, v.position.x / 100, 1e-5);
            EXPECT_NEAR(v.uv.y, v.position.y / 100, 1e-5);
        }
    }
}

TEST(UiGeometry, SlicedKeepsBordersAndStretchesTheMiddle) {
    UiTriangles t;
    UvRect outer{0, 0, 1, 1}, inner{0.25f, 0.25f, 0.75f, 0.75f};
    AddSliced(t, Rect(0, 0, 200, 100), outer, inner, {20, 20, 20, 20}, false, Color::white());
    // Without its centre, the frame covers 20000 - 160 * 60 = 10400. Eight patches of two
    // triangles make 48 vertices.
    EXPECT_NEAR(Area(t), 200 * 100 - 160 * 60, 1e-2);
    EXPECT_EQ(t.size(), 8u * 6);
    // Without this flag the loop would pass even if no vertex lay on the inner corner.
    bool sawInnerCorner = false;
    for (auto& v : t)
        if (v.position == glm::vec2(20, 20)) {
            EXPECT_EQ(v.uv, glm::vec2(0.25f, 0.25f));
            sawInnerCorner = true;
        }
    EXPECT_TRUE(sawInnerCorner);

    // Borders wider than the rectangle shrink in proportion; nothing is drawn inside out.
    UiTriangles small;
    // The borders ask for 20 + 20 across a width of 10. With the centre filled, the patches must
    // still add up to 10 * 10.
    AddSliced(small, Rect(0, 0, 10, 10), outer, inner, {20, 20, 20, 20}, true, Color::white());
    EXPECT_NEAR(Area(small), 100, 1e-3);
    for (auto& v : small) {
        EXPECT_GE(v.position.x, 0);
        EXPECT_LE(v.position.x, 10);
    }
}

TEST(UiGeometry, SimpleKeepsTheSpriteAspectWhenAsked) {
    UiTriangles t;
    // A 200 x 100 sprite is twice as wide as high, so it fits as 100 x 50, centred at y = 50.
    AddSimple(t, Rect(0, 0, 100, 100), kFull, {200, 100}, true, Color::white());
    EXPECT_NEAR(Area(t), 100 * 50, 1e-3);
    EXPECT_NEAR(Centroid(t).y, 50, 1e-3);
    UiTriangles stretched;
    AddSimple(stretched, Rect(0, 0, 100, 100), kFull, {200, 100}, false, Color::white());
    EXPECT_NEAR(Area(stretched), 10000, 1e-3);
    UiTriangles none;
    // A quad without width adds no vertices at all.
    AddQuad(none, Rect(0, 0, 0, 10), kFull, Color::white());
    EXPECT_TRUE(none.empty());
}
