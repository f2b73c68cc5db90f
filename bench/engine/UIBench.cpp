// Costs of the UI for a view of 500 elements: laying it out after the screen changed, a
// steady frame, and raycasting a pointer through it.
#include <benchmark/benchmark.h>

#include "engine/core/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Screen.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Sets where BuildView stops and is reported as the elements counter. The root, the camera and the
// event system are not counted in it.
constexpr int kElements = 500;

// A camera canvas with 50 rows of stretched panels, each holding an icon, a label and
// seven pinned badges: 500 rectangles, 450 of them images or texts.
Canvas* BuildView(float match = 0) {
    auto* go = GameObject::Create("Root");
    auto* rt = go->AddComponent<RectTransform>();
    auto* cam = GameObject::Create("Camera", rt)->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 20;
    cam->nearClipPlane = -100;
    cam->farClipPlane = 100;
    auto* canvas = go->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    // The canvas plane at 50 has to lie between the camera's clip planes at -100 and 100.
    canvas->planeDistance = 50;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    // 0 scales the canvas by screen width and 1 by screen height; UILayoutAfterResize depends on
    // passing 1.
    scaler->matchWidthOrHeight = match;
    go->AddComponent<GraphicRaycaster>();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    int made = 0;
    // A row makes 10 rectangles (panel, icon, label, seven badges), so 500 gives 50 full rows.
    // Only the badge loop checks the limit within a row, so a total that is not a multiple of 10
    // can be overshot: 501 would end at 503.
    for (int row = 0; made < kElements; ++row) {
        auto* panel = GameObject::Create("Row", rt)->AddComponent<RectTransform>();
        // The anchors span the parent's top edge, so a width delta of -48 means 48 less than the
        // parent, and the row follows any change in canvas width. Rows are 36 high and 38 apart.
        // The last one starts at 1862 and ends at 1898, inside the reference height of 1920.
        panel->SetAnchors({0, 1}, {1, 1});
        panel->SetPivot({0.5f, 1});
        panel->SetSizeDelta({-48, 36});
        panel->SetAnchoredPosition({0, -38.0f * row});
        ++made;
        auto* icon = GameObject::Create("Icon", panel)->AddComponent<RectTransform>();
        icon->SetAnchors({0, 0.5f}, {0, 0.5f});
        icon->SetSizeDelta({32, 32});
        icon->gameObject()->AddComponent<Image>();
        ++made;
        auto* label = GameObject::Create("Label", panel)->AddComponent<RectTransform>();
        // The label fills the panel first, then its left edge moves in by 40 to leave room for the
        // icon.
        label->Stretch();
        label->SetOffsetMin({40, 0});
        label->gameObject()->AddComponent<Text>()->SetText("Row label");
        ++made;
        // Badges run leftwards from the panel's right edge, 34 apart and 30 wide: the first sits
        // at -20, the seventh at -224.
        for (int b = 0; b < 7 && made < kElements; ++b, ++made) {
            auto* badge = GameObject::Create("Badge", panel)->AddComponent<RectTransform>();
            badge->SetAnchors({1, 0.5f}, {1, 0.5f});
            badge->SetSizeDelta({30, 30});
            badge->SetAnchoredPosition({-20.0f - 34 * b, 0});
            badge->gameObject()->AddComponent<Image>();
        }
    }
    return canvas;
}

// The canvas width changes every time (the scaler matches height), so every row resizes
// and everything in it moves.
void UILayoutAfterResize(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    BuildView(1);
    // The first full layout happens here, so the loop times only the layouts caused by resizing.
    t.Tick();
    bool wide = false;
    for (auto _ : state) {
        // The width must differ from the previous iteration's, or there would be nothing to lay
        // out again. The height stays at 1920, so the scale holds still while the canvas width
        // switches between 1200 and 1080.
        wide = !wide;
        Screen::SetResolution(wide ? 1200 : 1080, 1920);
        UISystem::Current().UpdateLayout();
    }
    state.counters["elements"] = kElements;
}
BENCHMARK(UILayoutAfterResize)->Unit(benchmark::kMicrosecond);

// Every rectangle re-placed whether or not it changed.
void UIForcedLayout(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    Canvas* canvas = BuildView();
    t.Tick();
    for (auto _ : state)
        canvas->rectTransform()->ForceLayoutSubtree();
    state.counters["elements"] = kElements;
}
BENCHMARK(UIForcedLayout)->Unit(benchmark::kMicrosecond);

// Nothing changes between ticks, so this is the price of a whole engine frame with an idle view,
// not of the UI alone.
void UISteadyFrame(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    BuildView();
    t.Tick();
    for (auto _ : state)
        t.Tick();
    state.counters["elements"] = kElements;
}
BENCHMARK(UISteadyFrame)->Unit(benchmark::kMicrosecond);

void UIRaycast(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    BuildView();
    t.Tick();
    // The event system comes from BuildView, so the view must exist before this line. The hits
    // vector is shared by all iterations so that its storage can be reused.
    PointerEventData data(EventSystem::current());
    std::vector<RaycastResult> hits;
    float y = 0;
    for (auto _ : state) {
        // The pointer walks up the screen in steps of 37: 37, 74 and so on to 1924, then back to
        // 0. The step differs from the row spacing of 38, so it meets rows at different heights.
        // On a screen 1080 wide, x = 1000 lies among the badges.
        y = y > 1900 ? 0 : y + 37;
        data.position = {1000, y};
        EventSystem::current()->RaycastAll(data, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["elements"] = kElements;
}
BENCHMARK(UIRaycast)->Unit(benchmark::kMicrosecond);

void UIDrawList(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    BuildView();
    t.Tick();
    for (auto _ : state) {
        // The list is local to the iteration, so freeing it is timed along with building it.
        auto batches = UISystem::Current().BuildDrawList();
        benchmark::DoNotOptimize(batches.data());
    }
    state.counters["elements"] = kElements;
}
BENCHMARK(UIDrawList)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
