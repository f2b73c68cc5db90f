/*
 * Checks how canvases scale, place themselves and sort, and which graphics a pointer hits. Scale
 * factors are computed directly; the other tests build canvases, let a frame run so layout
 * settles, then read transforms, the draw list or raycast results. Hits are compared as lists of
 * names with the topmost first. That order depends on overlay or camera, then camera depth, then
 * sorting order, then place in the hierarchy.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/UISystem.h"

using namespace engine;
using namespace uitest;

TEST(CanvasScaler, FactorForPortraitAndLandscapeScreens) {
    using Mode = CanvasScaler::ScreenMatchMode;
    // The reference is 1080 x 1920. On a 1920 x 1080 screen the width ratio is 1.78 and the height
    // ratio 0.5625: Expand takes the smaller, Shrink the larger, and match 0.5 gives the root of
    // their product, 1.
    struct Case {
        glm::vec2 screen;
        Mode mode;
        float match;
        float factor;
    } cases[] = {
        {{1080, 1920}, Mode::MatchWidthOrHeight, 0, 1},
        {{1080, 2340}, Mode::MatchWidthOrHeight, 0, 1}, // tall phone: width decides
        {{720, 1280}, Mode::MatchWidthOrHeight, 0, 720.0f / 1080},
        {{1200, 1200}, Mode::MatchWidthOrHeight, 0, 1200.0f / 1080},
        {{1920, 1080}, Mode::MatchWidthOrHeight, 1, 1080.0f / 1920}, // landscape: height decides
        {{2560, 1080}, Mode::MatchWidthOrHeight, 1, 1080.0f / 1920},
        {{1920, 1080}, Mode::MatchWidthOrHeight, 0.5f, 1}, // the geometric mean
        {{1920, 1080}, Mode::Expand, 0, 1080.0f / 1920},
        {{1920, 1080}, Mode::Shrink, 0, 1920.0f / 1080},
    };
    CanvasScaler s;
    s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {1080, 1920};
    for (auto& c : cases) {
        s.screenMatchMode = c.mode;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.screen, 160), c.factor, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    // Scaled to the reference, a 100 x 100 screen would get a factor far below 1; this mode hands
    // back the factor as set.
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    s.scaleFactor = 1.5f;
    EXPECT_EQ(s.ComputeScaleFactor({100, 100}, 160), 1.5f);
    s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPhysicalSize;
    EXPECT_EQ(s.ComputeScaleFactor({100, 100}, 192), 2.0f);
}

TEST(Canvas, CameraCanvasFollowsScreenChanges) {
    TestEngine t;
    Screen::SetResolution(1080, 1920);
    auto root = MakeCameraCanvas("Root");
    t.Tick();
    EXPECT_EQ(root.rect->rect().size(), glm::vec2(1080, 1920));
    Screen::SetResolution(1440, 2560);
    // The canvas takes up the new size during a frame, so the values are read after one.
    t.Tick();
    EXPECT_NEAR(root.canvas->scaleFactor(), 1440.0f / 1080, 1e-5f);
    EXPECT_NEAR(root.rect->rect().width, 1080, 1e-3f);
    // The factor is 4/3, so the layout keeps the reference size: 1440 / (4/3) = 1080 wide and 2560
    // / (4/3) = 1920 high.
    EXPECT_NEAR(root.rect->rect().height, 2560 / (1440.0f / 1080), 1e-3f);
    // The camera inside the canvas sits plane distance in front of it, looking at it.
    glm::vec3 toCanvas = root.rect->position() - root.camera->transform()->position();
    EXPECT_NEAR(glm::length(toCanvas), 50, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(toCanvas), root.camera->transform()->forward()), 1, 1e-5f);
    // A steady canvas is not touched every frame.
    uint64_t v = root.rect->version();
    t.RunFrames(3);
    // An equal version shows that the canvas did not write the same values into its rectangle
    // again.
    EXPECT_EQ(root.rect->version(), v);
}

TEST(Canvas, ExternalCameraPlacesTheCanvasInFrontOfIt) {
    TestEngine t;
    auto* camGo = GameObject::Create("Cam");
    // A camera away from the origin and turned by 30 degrees shows that the canvas follows both
    // its position and its rotation.
    camGo->transform()->SetPosition({10, 5, -30});
    camGo->transform()->SetEulerAngles({0, 30, 0});
    auto* cam = camGo->AddComponent<Camera>();
    cam->fieldOfView = 60;
    auto* go = GameObject::Create("Canvas");
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 20;
    // Anchored to the lower left corner at offset (100, 200), the box must project to that very
    // pixel, at a depth equal to the plane distance of 20.
    auto* box = MakeRect(canvas->rectTransform(), "Box", {0, 0}, {0, 0}, {100, 200}, {10, 10});
    t.Tick();
    glm::vec3 s = cam->WorldToScreenPoint(box->position());
    EXPECT_NEAR(s.x, 100, 1e-2f);
    EXPECT_NEAR(s.y, 200, 1e-2f);
    EXPECT_NEAR(s.z, 20, 1e-3f);
}

TEST(Canvas, NestedCanvasesSortOnTheirOwnOnlyWhenOverriding) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root", 3);
    auto* view = MakeRect(root.rect, "View", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Until overriding is switched on, the nested canvas takes its order, 3, from the root. The
    // event camera and scale factor come from the root in either case.
    auto* nested = view->gameObject()->AddComponent<Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), root.canvas);
    EXPECT_EQ(nested->effectiveSortingOrder(), 3);
    nested->overrideSorting = true;
    nested->sortingOrder = 7;
    EXPECT_EQ(nested->effectiveSortingOrder(), 7);
    EXPECT_EQ(nested->eventCamera(), root.camera);
    EXPECT_FLOAT_EQ(nested->scaleFactor(), root.canvas->scaleFactor());

    MakeBox(root.rect, "Under", {0, 0}, {10, 10});
    MakeBox(view, "Over", {0, 0}, {10, 10});
    t.Tick();
    auto batches = UISystem::Current().BuildDrawList();
    // Order 3 is drawn before order 7, so the root's batch comes first. Over sits below the nested
    // canvas and belongs to that batch alone.
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].canvas, root.canvas);
    EXPECT_EQ(batches[1].canvas, nested);
    ASSERT_EQ(batches[1].items.size(), 1u);
    EXPECT_EQ(batches[1].items[0].graphic->gameObject()->name, "Over");
}

namespace {

struct Layered {
    CameraCanvas low, normal, high;
};

// Three layers as the game's UI root has them: cameras at depths 0, 1, 2 with canvases
// sorted 0, 1, 2, each with a box over the same spot.
Layered MakeLayers() {
    Layered l{MakeCameraCanvas("Low", 0, 0), MakeCameraCanvas("Normal", 1, 1),
              MakeCameraCanvas("High", 2, 2)};
    for (auto* c : {&l.low, &l.normal, &l.high})
        MakeBox(c->rect, c->canvas->gameObject()->name + "Box", {0, 0}, {300, 300});
    return l;
}

// Asks the current event system, so one must have been made before. The names come back in hit
// order, topmost first; a miss gives an empty list.
std::vector<std::string> HitNames(glm::vec2 at) {
    PointerEventData data(EventSystem::current());
    data.position = at;
    std::vector<RaycastResult> hits;
    EventSystem::current()->RaycastAll(data, hits);
    std::vector<std::string> names;
    for (auto& h : hits)
        names.push_back(h.gameObject->name);
    return names;
}

} // namespace

TEST(GraphicRaycaster, OrderAcrossThreeCanvases) {
    TestEngine t;
    MakeEventSystem();
    auto l = MakeLayers();
    // A view in the low layer with a high sorting order of its own still stays under the
    // layers drawn by later cameras.
    auto* view = MakeRect(l.low.rect, "LowView", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* viewCanvas = view->gameObject()->AddComponent<Canvas>();
    viewCanvas->overrideSorting = true;
    viewCanvas->sortingOrder = 10;
    view->gameObject()->AddComponent<GraphicRaycaster>();
    MakeBox(view, "LowViewBox", {0, 0}, {300, 300});
    t.Tick();
    glm::vec2 centre{540, 960};
    // Camera depth outranks sorting order: LowViewBox has order 10 but stays below NormalBox with
    // order 1. Within the low camera, 10 still beats 0.
    EXPECT_EQ(HitNames(centre),
              (std::vector<std::string>{"HighBox", "NormalBox", "LowViewBox", "LowBox"}));

    // Raycast targets and canvas groups take objects out.
    l.high.canvas->GetComponentInChildren<Image>()->raycastTarget = false;
    // HighBox went by its own flag, while NormalBox goes through a group on its canvas. No frame
    // runs before the next raycast, so both changes must count at once.
    auto* group = l.normal.canvas->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(HitNames(centre), (std::vector<std::string>{"LowViewBox", "LowBox"}));
    // A group lower down that ignores its parents brings its subtree back.
    auto* box = l.normal.canvas->GetComponentInChildren<Image>();
    auto* inner = box->gameObject()->AddComponent<CanvasGroup>();
    // The search for a blocking parent stops at this group, so the one on the canvas no longer
    // counts for NormalBox.
    inner->ignoreParentGroups = true;
    EXPECT_EQ(HitNames(centre).front(), "NormalBox");

    // Outside the boxes nothing is hit.
    EXPECT_TRUE(HitNames({10, 10}).empty());
}

TEST(GraphicRaycaster, LaterSiblingsAreOnTopAndMasksClip) {
    TestEngine t;
    MakeEventSystem();
    auto root = MakeCameraCanvas("Root");
    auto* back = MakeBox(root.rect, "Back", {0, 0}, {400, 400});
    MakeBox(back->transform(), "BackChild", {0, 0}, {100, 100});
    MakeBox(root.rect, "Front", {0, 0}, {200, 200});
    t.Tick();
    // Hits run against the drawing order: Front is drawn after the whole subtree of Back, and
    // BackChild after Back.
    EXPECT_EQ(HitNames({540, 960}), (std::vector<std::string>{"Front", "BackChild", "Back"}));
    // Moving Back last puts its subtree on top.
    back->transform()->SetAsLastSibling();
    EXPECT_EQ(HitNames({540, 960}), (std::vector<std::string>{"BackChild", "Back", "Front"}));

    // A mask keeps its children's hits inside it.
    auto* window = MakeBox(root.rect, "Window", {-400, 0}, {100, 100});
    // Window is centred at x = 140 and covers 90 to 190. Back starts at 340, so neither it nor
    // Front can appear in these hits.
    window->gameObject()->AddComponent<Mask>();
    MakeBox(window->transform(), "Wide", {0, 0}, {400, 50});
    t.Tick();
    EXPECT_EQ(HitNames({540 - 400, 960}), (std::vector<std::string>{"Wide", "Window"}));
    // Wide reaches from -60 to 340, so x = 290 lies on it but beyond the mask's edge at 190.
    EXPECT_TRUE(HitNames({540 - 400 + 150, 960}).empty()); // on Wide, outside the mask
    // Inactive and disabled graphics are not hit.
    window->gameObject()->SetActive(false);
    EXPECT_TRUE(HitNames({540 - 400, 960}).empty());
}

TEST(GraphicRaycaster, ScreenOverlaysAreAboveCameraCanvases) {
    TestEngine t;
    MakeEventSystem();
    auto cam = MakeCameraCanvas("World", 100, 5);
    MakeBox(cam.rect, "CameraBox", {0, 0}, {300, 300});
    auto* go = GameObject::Create("Overlay");
    go->AddComponent<RectTransform>();
    auto* overlay = go->AddComponent<Canvas>();
    // An order of -5 against 100 would put the overlay below if sorting order decided between the
    // two kinds of canvas.
    overlay->sortingOrder = -5;
    go->AddComponent<GraphicRaycaster>();
    MakeBox(overlay->rectTransform(), "OverlayBox", {0, 0}, {300, 300});
    t.Tick();
    EXPECT_EQ(HitNames({540, 960}), (std::vector<std::string>{"OverlayBox", "CameraBox"}));
}
