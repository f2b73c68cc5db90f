/*
 * Checks the mesh, the hit area and the sizing of two image components. CircleImage draws a disc
 * as a triangle fan, or a ring as pairs of inner and outer points, and its settings are plain
 * fields that take effect on the next frame, so tests tick the engine between changing a field and
 * looking at the result. BaseImage is checked for how an override sprite stands in for its own
 * sprite. Stage builds the canvas and the circle shared by the CircleImage tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Sprite.h"
#include "engine/core/Screen.h"
#include "engine/testing/TestEngine.h"
#include "ormek/ui/CircleImage.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;
using ormek::BaseImage;
using ormek::CircleImage;

namespace {

std::shared_ptr<Sprite> QuarterSprite() {
    // The upper right quarter of a 64 x 64 texture: uv 0.5..1 on both axes.
    return Sprite::Create(std::make_shared<Texture2D>("sheet", 64, 64), Rect(32, 32, 32, 32));
}

// The member order matters: the engine is constructed before the canvas and destroyed after it.
// The comma expression in the constructor sets the resolution and makes the event system before
// the canvas is built.
struct Stage {
    TestEngine t;
    uitest::CameraCanvas root;
    CircleImage* circle = nullptr;
    Stage(glm::vec2 size = {100, 100})
        : root((Screen::SetResolution(1080, 1920), uitest::MakeEventSystem(),
                uitest::MakeCameraCanvas("Root"))) {
        auto* rt = uitest::MakeRect(root.rect, "Circle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size);
        circle = rt->gameObject()->AddComponent<CircleImage>();
    }
    const UIMesh& Mesh() { return circle->mesh(); }
    // Whether the pointer at local point P (from the circle's centre) hits the circle.
    bool Hits(glm::vec2 p) {
        // The tick lets fields changed by the test take effect, so callers can set fill or
        // thickness and ask for hits at once.
        t.Tick();
        glm::vec2 centre = uitest::ScreenCenter(*circle->rectTransform(), root.camera);
        PointerEventData data(EventSystem::current());
        data.position = centre + p; // the canvas scale is 1 at 1080 x 1920
        std::vector<RaycastResult> hits;
        // The raycast may report other objects as well, so the result is searched for the circle
        // rather than read from its first entry.
        EventSystem::current()->RaycastAll(data, hits);
        for (auto& h : hits)
            if (h.gameObject.get() == circle->gameObject()) return true;
        return false;
    }
};

void ExpectPoint(const UIVertex& v, float x, float y, const char* what) {
    EXPECT_NEAR(v.position.x, x, 1e-3f) << what;
    EXPECT_NEAR(v.position.y, y, 1e-3f) << what;
}

} // namespace

TEST(CircleImage, AFullDiscIsAClosedFanOfSegments) {
    Stage s;
    const UIMesh& m = s.Mesh();
    // One centre and 20 rim points.
    ASSERT_EQ(m.vertices.size(), 21u);
    ASSERT_EQ(m.indices.size(), 20u * 3);
    ExpectPoint(m.vertices[0], 0, 0, "centre");
    ExpectPoint(m.vertices[1], 50, 0, "angle 0 along +x");
    // The 20 points are 18 degrees apart and start at vertex 1, so vertex 6 is five steps on, at
    // 90 degrees.
    ExpectPoint(m.vertices[6], 0, 50, "a quarter turn counter-clockwise");
    // A triangle runs from a rim point to the centre to the next rim point. The last one below
    // goes back to vertex 1, so the disc closes without a duplicated rim vertex.
    EXPECT_EQ((std::vector<uint32_t>(m.indices.begin(), m.indices.begin() + 3)),
              (std::vector<uint32_t>{1, 0, 2}));
    EXPECT_EQ((std::vector<uint32_t>(m.indices.end() - 3, m.indices.end())),
              (std::vector<uint32_t>{20, 0, 1}));
    EXPECT_EQ(s.circle->outterVertices.size(), 20u);
    EXPECT_TRUE(s.circle->innerVertices.empty());
}

TEST(CircleImage, HalfFillDrawsAnOpenSector) {
    Stage s;
    s.circle->fillPercent = 0.5f;
    s.t.Tick(); // a changed setting rebuilds on the next frame
    const UIMesh& m = s.Mesh();
    EXPECT_EQ(m.vertices.size(), 11u); // the centre and 10 points
    // Ten rim points leave nine gaps, and an open sector gets no triangle from its last point back
    // to its first.
    EXPECT_EQ(m.indices.size(), 9u * 3);
    EXPECT_EQ(s.circle->outterVertices.size(), 10u);
    ExpectPoint(m.vertices[10], 50 * std::cos(9 * 0.1f * 3.14159265f),
                50 * std::sin(9 * 0.1f * 3.14159265f), "last point at 162 degrees");
}

TEST(CircleImage, ARingSpansFromTheInnerToTheOuterRadius) {
    Stage s;
    s.circle->fill = false;
    s.t.Tick();
    const UIMesh& m = s.Mesh();
    ASSERT_EQ(m.vertices.size(), 40u);
    ASSERT_EQ(m.indices.size(), 40u * 3); // 19 quads of two triangles, and the closing pair
    for (size_t k = 0; k < 20; ++k) {
        // Even vertices lie on the inner circle and odd ones on the outer. The rectangle is 100
        // wide, so the outer radius is 50, and the untouched default thickness takes off 5.
        EXPECT_NEAR(glm::length(m.vertices[2 * k].position), 45, 1e-3f) << k;
        EXPECT_NEAR(glm::length(m.vertices[2 * k + 1].position), 50, 1e-3f) << k;
    }
    // Quad k uses the vertices 2k to 2k + 3, here 0 to 3, split into two triangles. The closing
    // pair below has the same pattern with 38 and 39 joined to 0 and 1.
    EXPECT_EQ((std::vector<uint32_t>(m.indices.begin(), m.indices.begin() + 6)),
              (std::vector<uint32_t>{1, 0, 3, 0, 2, 3}));
    EXPECT_EQ((std::vector<uint32_t>(m.indices.end() - 6, m.indices.end())),
              (std::vector<uint32_t>{39, 38, 1, 38, 0, 1}));
    EXPECT_EQ(s.circle->innerVertices.size(), 20u);
    EXPECT_EQ(s.circle->outterVertices.size(), 20u);

    s.circle->fillPercent = 0.25f;
    s.t.Tick();
    // A quarter of 20 segments is 5 angles with two vertices each, so 4 quads, or 8 triangles.
    EXPECT_EQ(s.Mesh().vertices.size(), 10u);
    EXPECT_EQ(s.Mesh().indices.size(), 8u * 3); // open: no closing pair
}

TEST(CircleImage, VerticesMapOntoTheSpriteAndCarryTheColour) {
    Stage s;
    s.circle->SetSprite(QuarterSprite());
    s.circle->SetColor(Color(1, 0, 0, 1));
    const UIMesh& m = s.Mesh();
    // Centre of the sprite's uv frame, and half its width to the right at the rim.
    EXPECT_FLOAT_EQ(m.vertices[0].uv0.x, 0.75f);
    EXPECT_FLOAT_EQ(m.vertices[0].uv0.y, 0.75f);
    EXPECT_FLOAT_EQ(m.vertices[1].uv0.x, 1.0f);
    EXPECT_FLOAT_EQ(m.vertices[1].uv0.y, 0.75f);
    EXPECT_EQ(m.vertices[3].color, Color32(255, 0, 0, 255));
    EXPECT_EQ(m.vertices[3].normal, glm::vec3(0));

    s.circle->SetSprite(nullptr);
    // Without a sprite there is no uv frame to map onto, so the coordinates are zero.
    EXPECT_EQ(s.Mesh().vertices[1].uv0, glm::vec4(0));
}

TEST(CircleImage, ThicknessIsClampedToHalfTheWidthOnTheNextFrame) {
    Stage s({60, 100});
    s.circle->fill = false;
    s.circle->thickness = 80;
    // The field holds whatever was assigned until the next frame; code that reads it in the same
    // frame sees the unclamped value.
    EXPECT_FLOAT_EQ(s.circle->thickness, 80);
    s.t.Tick();
    // The limit comes from the width of 60, not the height of 100: half of it is 30.
    EXPECT_FLOAT_EQ(s.circle->thickness, 30);
    EXPECT_NEAR(glm::length(s.Mesh().vertices[0].position), 0, 1e-3f); // inner radius 30 - 30
    s.circle->thickness = -4;
    s.t.Tick();
    EXPECT_FLOAT_EQ(s.circle->thickness, 0);

    // A rectangle squeezed past zero width leaves no room for a ring at all.
    s.circle->rectTransform()->SetSizeDelta({-20, 100});
    s.circle->thickness = 5;
    s.t.Tick();
    EXPECT_FLOAT_EQ(s.circle->thickness, 0);
}

TEST(CircleImage, OnlyTheDrawnShapeTakesHits) {
    Stage s({300, 300});
    // Without a sprite the whole rectangle counts.
    EXPECT_TRUE(s.Hits({140, 140}));

    s.circle->SetSprite(QuarterSprite());
    EXPECT_TRUE(s.Hits({0, 0}));
    EXPECT_TRUE(s.Hits({100, -60}));
    // The disc's radius is 150. This point is about 198 from the centre, yet inside the rectangle,
    // whose sides are 150 away.
    EXPECT_FALSE(s.Hits({140, 140})); // a corner of the rectangle, outside the disc

    s.circle->fill = false;
    s.circle->thickness = 30; // radii 120 to 150
    EXPECT_FALSE(s.Hits({0, 0}));
    // About 85 from the centre, so it falls in the hole of the ring, whose inner radius is 120.
    EXPECT_FALSE(s.Hits({60, 60}));
    EXPECT_TRUE(s.Hits({135, 0}));
    EXPECT_TRUE(s.Hits({0, -140}));
    EXPECT_FALSE(s.Hits({140, 140}));
}

TEST(BaseImage, ShowsTheOverrideWhileSetAndSizesBySprite) {
    TestEngine t;
    auto* go = GameObject::Create("Icon");
    go->AddComponent<RectTransform>();
    auto* image = go->AddComponent<BaseImage>();
    EXPECT_EQ(image->mainTexture(), Texture2D::whiteTexture());
    EXPECT_FLOAT_EQ(image->preferredWidth(), 0);
    // A flexible size of -1 is the layout system's mark for having no opinion, unlike 0, which is
    // a real value.
    EXPECT_FLOAT_EQ(image->flexibleWidth(), -1);
    EXPECT_TRUE(image->IsRaycastLocationValid({0, 0}, nullptr));

    auto a = QuarterSprite();
    auto b = Sprite::Create(std::make_shared<Texture2D>("other", 16, 8));
    image->SetSprite(a);
    // With no override set, the override getter falls back to the image's own sprite.
    EXPECT_EQ(image->overrideSprite(), a);
    EXPECT_EQ(image->mainTexture(), a->texture);
    EXPECT_FLOAT_EQ(image->preferredWidth(), 32);
    image->mesh();
    // The override changes the texture and preferred size but leaves sprite() alone, so clearing
    // it later brings the first sprite back. The second sprite covers its whole 16 x 8 texture,
    // hence the new sizes.
    image->SetOverrideSprite(b);
    EXPECT_EQ(image->sprite(), a);
    EXPECT_EQ(image->overrideSprite(), b);
    EXPECT_FLOAT_EQ(image->preferredWidth(), 16);
    EXPECT_FLOAT_EQ(image->preferredHeight(), 8);
    EXPECT_EQ(image->mesh().vertices.size(), 4u); // the plain rectangle
    image->SetOverrideSprite(nullptr);
    EXPECT_EQ(image->overrideSprite(), a);
}
