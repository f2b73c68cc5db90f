// Windowed rendering: the frame time of the test scene at 540 x 960 on whatever GL driver
// there is (llvmpipe under Xvfb), and draw calls per frame for a view of 200 elements.
#include <benchmark/benchmark.h>

#include "engine/backend/Backend.h"
#include "engine/core/Debug.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"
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
    auto scene = testscene::Build();
    scene.burst->loop = true; // keep particles on screen the whole run
    t.RunFrames(5);
    for (auto _ : state) t.Tick(); // draw and swap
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
                            Color::FromBytes(40 + i, 120, 200), {float(i % 20) * 0.5f - 5, 0.2f,
                                                                 float(i / 20) * 0.5f - 2},
                            glm::vec3(0), glm::vec3(0.3f));
    t.RunFrames(2);
    for (auto _ : state) t.Tick();
    Report(state, RenderSystem::Find()->rendererName());
}
BENCHMARK(BM_View200Meshes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
