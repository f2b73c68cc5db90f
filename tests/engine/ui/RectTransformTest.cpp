/*
 * Checks where rectangles end up, given their anchors, offsets, pivots and parents, by comparing
 * the engine's results with sums worked out by hand. The tests that use a canvas set the
 * resolution first, build the tree and tick once before measuring, since the canvas scale depends
 * on the screen. The tests on plain parents read positions right after each setter, without a
 * tick. Expected values are in canvas units, world units or screen pixels, and the scale factor
 * converts between them.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransformUtility.h"

using namespace engine;
using namespace uitest;

namespace {

// Screen-pixel rectangle of RT through CAMERA.
Rect PixelRect(const RectTransform& rt, const Camera* camera) {
    // Corner 0 is the bottom left and corner 2 the top right, so two projected points describe the
    // whole rectangle as long as it is not rotated against the camera.
    auto c = rt.GetWorldCorners();
    glm::vec2 lo = RectTransformUtility::WorldToScreenPoint(camera, c[0]);
    glm::vec2 hi = RectTransformUtility::WorldToScreenPoint(camera, c[2]);
    return Rect::MinMax(lo, hi);
}

// The tolerance of 0.05 absorbs the rounding of the projection to pixels, and the trace names the
// element in a failure, as the same four checks serve them all.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(got.x, want.x, 0.05f);
    EXPECT_NEAR(got.y, want.y, 0.05f);
    EXPECT_NEAR(got.width, want.width, 0.05f);
    EXPECT_NEAR(got.height, want.height, 0.05f);
}

} // namespace

TEST(RectTransform, StretchedAndPinnedRectanglesFollowTheScreen) {
    // With match 0 the scale comes from the width, 1080 / 1080 = 1, whatever the height. With
    // match 1 it comes from the height, so the landscape case gives 1080 / 1920 = 0.5625.
    struct Screen_ {
        int w, h;
        float match, scale; // pixels per canvas unit the scaler should pick
    } screens[] = {{1080, 1920, 0, 1}, {1080, 2340, 0, 1}, {1920, 1080, 1, 0.5625f}};
    for (auto s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        TestEngine t;
        Screen::SetResolution(s.w, s.h);
        auto root = MakeCameraCanvas("Root", 0, 0, s.match);
        // 48-unit margins all round.
        auto* panel = MakeRect(root.rect, "Panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        // Offsets are measured from the anchors with up and right positive, so an inward margin is
        // positive at the lower left and negative at the upper right.
        panel->SetOffsetMin({48, 48});
        panel->SetOffsetMax({-48, -48});
        // A title bar across the top of the panel, 144 high, 24 down.
        auto* bar = MakeRect(panel, "Bar", {0, 1}, {1, 1}, {0, -24}, {-48, 144});
        // The anchored position places the pivot, so with the pivot on the top edge the -24 is the
        // gap above the bar. On the stretched axis the size is relative to the parent: -48 leaves
        // 24 free at each side, which puts the left edge at 48 + 24 = 72 units.
        bar->SetPivot({0.5f, 1});
        // A 200 x 100 badge pinned to the top-left corner, and one pinned bottom-right.
        auto* badge = MakeRect(root.rect, "Badge", {0, 1}, {0, 1}, {48, -48}, {200, 100});
        badge->SetPivot({0, 1});
        auto* corner = MakeRect(root.rect, "Corner", {1, 0}, {1, 0}, {-10, 10}, {300, 150});
        // With the pivot at the bottom right, the badge's right edge is 10 units from the screen's
        // edge and its left edge 310.
        corner->SetPivot({1, 0});
        t.Tick();

        float k = s.scale, W = float(s.w), H = float(s.h);
        EXPECT_NEAR(root.canvas->scaleFactor(), k, 1e-5f);
        // A rectangle is expressed relative to its own pivot, here the centre, so the first screen
        // gives (-540, -960) with size 1080 x 1920. Dividing by k turns pixels into canvas units.
        ExpectRect(root.rect->rect(), Rect(-W / k / 2, -H / k / 2, W / k, H / k), "canvas units");
        // In the landscape case the 48-unit margin is 27 pixels, leaving a panel of 1866 x 1026.
        ExpectRect(PixelRect(*panel, root.camera), Rect(48 * k, 48 * k, W - 96 * k, H - 96 * k),
                   "panel");
        ExpectRect(PixelRect(*bar, root.camera),
                   Rect(72 * k, H - (48 + 24 + 144) * k, W - 144 * k, 144 * k), "bar");
        ExpectRect(PixelRect(*badge, root.camera), Rect(48 * k, H - 148 * k, 200 * k, 100 * k),
                   "badge");
        ExpectRect(PixelRect(*corner, root.camera), Rect(W - 310 * k, 10 * k, 300 * k, 150 * k),
                   "corner");
        EXPECT_EQ(panel->rect().size(), glm::vec2(W / k - 96, H / k - 96));
    }
}

TEST(RectTransform, ScreenToWorldPointLandsOnTheElementAtThatPixel) {
    TestEngine t;
    Screen::SetResolution(1080, 1920);
    auto root = MakeCameraCanvas("Root");
    // The canvas camera may sit anywhere: move the whole UI root.
    root.rect->transform()->SetPosition({300, -40, 7});
    // Centred on pixel (200, 300), the box covers x 150 to 250 and y 275 to 325. The last two
    // pixels tried are near its corners and x 251 is just past its right edge.
    auto* box = MakeRect(root.rect, "Box", {0, 0}, {0, 0}, {200, 300}, {100, 50});
    t.Tick();
    for (glm::vec2 pixel : {glm::vec2(200, 300), glm::vec2(160, 290), glm::vec2(249, 324)}) {
        // The depth of 50 equals the canvas's planeDistance, so the point lands on the canvas
        // plane; the local point is then the pixel's distance from the box centre.
        glm::vec3 world = root.camera->ScreenToWorldPoint({pixel.x, pixel.y, 50});
        glm::vec2 local(box->InverseTransformPoint(world));
        EXPECT_TRUE(box->rect().Contains(local)) << pixel.x << "," << pixel.y;
        EXPECT_NEAR(local.x, pixel.x - 200, 1e-2f);
        EXPECT_NEAR(local.y, pixel.y - 300, 1e-2f);
        EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*box, pixel, root.camera));
    }
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*box, {251, 300}, root.camera));
}

TEST(RectTransform, OverlayCanvasWorldUnitsArePixels) {
    TestEngine t;
    Screen::SetResolution(800, 600);
    auto* go = GameObject::Create("Overlay");
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    // At scale 2 the 800 x 600 screen is 400 x 300 canvas units.
    canvas->SetScaleFactor(2);
    auto* box = MakeRect(canvas->rectTransform(), "Box", {1, 1}, {1, 1}, {-50, -50}, {40, 20});
    t.Tick();
    EXPECT_EQ(canvas->rectTransform()->rect().size(), glm::vec2(400, 300));
    auto c = box->GetWorldCorners();
    // The centre is 50 units, or 100 pixels, in from the top right, at (700, 500). Half the size
    // is 40 x 20 pixels, which puts the lower left corner at (660, 480).
    EXPECT_NEAR(c[0].x, 800 - 100 - 40, 1e-3f);
    EXPECT_NEAR(c[0].y, 600 - 100 - 20, 1e-3f);
    // No camera is passed because world units are already pixels here.
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(*box, {700, 500}, nullptr));
}

TEST(RectTransform, LocalMovesCarryTheAnchoredPositionAndResizesKeepIt) {
    TestEngine t;
    auto* parent = GameObject::Create("Parent")->AddComponent<RectTransform>();
    parent->SetSizeDelta({400, 200});
    auto* child = MakeRect(parent, "Child", {1, 1}, {1, 1}, {-10, -10}, {50, 50});
    // The parent's top right corner is (200, 100) from its centre, and the child sits 10 inside it
    // on both axes.
    EXPECT_EQ(glm::vec2(child->localPosition()), glm::vec2(190, 90));
    // A tween moves the local position: the anchored position follows.
    child->SetLocalPosition({100, 0, 5});
    // The anchored position is the local position minus the anchor point: (100, 0) - (200, 100).
    // Depth has no anchor and passes through unchanged.
    EXPECT_EQ(child->anchoredPosition(), glm::vec2(-100, -100));
    EXPECT_EQ(child->anchoredPosition3D(), glm::vec3(-100, -100, 5));
    // The parent grows: the child stays pinned to its corner.
    parent->SetSizeDelta({600, 200});
    EXPECT_EQ(child->anchoredPosition(), glm::vec2(-100, -100));
    // The anchor moves to x 300, so the kept offset of -100 gives 200.
    EXPECT_EQ(child->localPosition(), glm::vec3(200, 0, 5));
    // Offsets and sizes.
    child->SetAnchors({0, 0}, {1, 1});
    child->SetOffsetMin({10, 20});
    child->SetOffsetMax({-30, -40});
    // The stretched size is the parent's less both margins: 600 - 10 - 30 and 200 - 20 - 40.
    EXPECT_EQ(child->rect().size(), glm::vec2(560, 140));
    EXPECT_EQ(child->offsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(child->offsetMax(), glm::vec2(-30, -40));
    child->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 100);
    EXPECT_EQ(child->rect().width, 100);
    // The inset counts down from the parent's top edge at y 100, so the child spans y 65 to 95.
    child->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 5, 30);
    auto corners = child->GetWorldCorners();
    EXPECT_NEAR(corners[1].y, 100 - 5, 1e-4f);
    EXPECT_NEAR(corners[0].y, 100 - 35, 1e-4f);
    // Re-parenting keeps the world place.
    glm::vec3 before = child->position();
    child->SetParent(nullptr, true);
    EXPECT_EQ(child->position(), before);
}

TEST(RectTransform, PrefabRectanglesLayOutAgainstTheirNewParent) {
    TestEngine t;
    std::string error;
    auto prefab = Prefab::FromText("Row", R"({"name": "Row",
      "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                    "pivot": [0.5, 1], "sizeDelta": [0, 144], "anchoredPosition": [0, -24]},
      "children": [{"name": "Label", "transform": {"type": "RectTransform",
                    "anchorMin": [0, 0], "anchorMax": [1, 1], "offsetMin": [24, 0], "offsetMax": [-24, 0]}}]})",
                                   "row.json", &error);
    ASSERT_TRUE(prefab) << error;
    auto* parent = GameObject::Create("List")->AddComponent<RectTransform>();
    parent->SetSizeDelta({1000, 800});
    GameObject* row = Instantiate(*prefab, parent);
    ASSERT_TRUE(row);
    auto* rt = dynamic_cast<RectTransform*>(row->transform());
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->rect().size(), glm::vec2(1000, 144));
    // The row's top-edge pivot hangs 24 below the parent's top, which is 400 above its centre.
    EXPECT_EQ(glm::vec2(rt->localPosition()), glm::vec2(0, 400 - 24));
    auto* label = dynamic_cast<RectTransform*>(rt->Find("Label"));
    ASSERT_TRUE(label);
    // The label is stretched inside the row, so its width follows from the list's: 1000 less 24 on
    // each side.
    EXPECT_EQ(label->rect().size(), glm::vec2(952, 144));
    // A copy of the live row under another parent lays out against that one.
    auto* other = GameObject::Create("Other")->AddComponent<RectTransform>();
    other->SetSizeDelta({500, 300});
    // The width must come from the new parent's 500 and not from the 1000 the source row currently
    // has.
    GameObject* copy = Instantiate(row, other);
    auto* crt = dynamic_cast<RectTransform*>(copy->transform());
    EXPECT_EQ(crt->rect().size(), glm::vec2(500, 144));
    EXPECT_EQ(glm::vec2(crt->localPosition()), glm::vec2(0, 150 - 24));
}
