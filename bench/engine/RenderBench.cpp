// Windowed rendering: the frame time of the test scene at 540 x 960 on whatever GL driver
// there is (llvmpipe under Xvfb), and draw calls per frame for a view of 200 elements.
#include <benchmark/benchmark.h>

#include "engine/backend/Backend.h"
#include "engine/core/Debug.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/backend/TestScene.h"

using namespace engine;

namespace {

std::unique_ptr<Backend> OpenWindow(benchmark::State& state, int w, int h) {
    BackendOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.frameCap = 0;
    o.audio = false;
    std::string error;
    auto b = CreateBackend(o, &error);
    if (!b) state.SkipWithError(("no window: " + error).c_str());
    return b;
}

void Report(benchmark::State& state, const std::string& driver) {
    const RenderStats& s = RenderSystem::Find()->stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.SetLabel(driver);
}

void BM_TestSceneFrame(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    auto backend = OpenWindow(state, 540, 960);
    if (!backend) return;
    auto scene = testscene::Build(testscene::EightLanguages(TUOLUO_SOURCE_DIR));
    scene.burst->loop = true; // keep particles on screen the whole run
    t.RunFrames(5);
    for (auto _ : state)
        t.Tick(); // draw and swap
    Report(state, RenderSystem::Find()->rendererName());
}
BENCHMARK(BM_TestSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 separate objects, each a draw call of its own (no batching of meshes).
void BM_View200Meshes(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    auto backend = OpenWindow(state, 540, 960);
    if (!backend) return;
    auto scene = testscene::Build();
    for (int i = 0; i < 200; ++i)
        testscene::AddShape("Element", i % 2 ? PrimitiveType::Box : PrimitiveType::Sphere,
                            Color::FromBytes(40 + i, 120, 200),
                            {float(i % 20) * 0.5f - 5, 0.2f, float(i / 20) * 0.5f - 2},
                            glm::vec3(0), glm::vec3(0.3f));
    t.RunFrames(2);
    for (auto _ : state)
        t.Tick();
    Report(state, RenderSystem::Find()->rendererName());
}
BENCHMARK(BM_View200Meshes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A UI view of 200 elements: 100 list rows, each an icon and a label, over a panel. Icons
// batch; every label is a text texture of its own.
void BM_View200UiElements(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    auto backend = OpenWindow(state, 540, 960);
    if (!backend) return;
    testscene::Scene scene;
    testscene::BuildCanvas(scene);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->cullingMask = 0;
    for (int i = 0; i < 100; ++i) {
        float y = 1880 - float(i % 50) * 36, x = i < 50 ? 60 : 600;
        auto* icon = testscene::AddRect(scene.canvas->rectTransform(), "Icon", {0, 0}, {0, 0},
                                        {x, y}, {30, 30});
        icon->gameObject()->AddComponent<Image>()->SetColor(Color::FromBytes(0xFF, 0xB6, 0x27));
        auto* label = testscene::AddRect(scene.canvas->rectTransform(), "Label", {0, 0}, {0, 0},
                                         {x + 220, y}, {400, 44});
        auto* text = label->gameObject()->AddComponent<Text>();
        text->SetFontSize(28);
        text->SetText("Player " + std::to_string(i + 1) + "  " + std::to_string(1000 - i * 7));
    }
    t.RunFrames(2);
    for (auto _ : state)
        t.Tick();
    Report(state, RenderSystem::Find()->rendererName());
}
BENCHMARK(BM_View200UiElements)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
