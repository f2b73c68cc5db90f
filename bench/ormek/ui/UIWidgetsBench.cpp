// Mesh builds of the UI widgets that rewrite or generate many vertices: a 72-segment ring
// with its hit test, and a four-key gradient over a 40-character label.
#include <benchmark/benchmark.h>

#include "engine/assets/Sprite.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "ormek/ui/CircleImage.h"
#include "ormek/ui/TextGradientList.h"

using namespace engine;

// The ring is set up once, and the timed loop holds only the rebuild.
static void BM_CircleRingMesh(benchmark::State& state) {
    TestEngine t;
    auto* go = GameObject::Create("Ring");
    go->AddComponent<RectTransform>()->SetSizeDelta({300, 300});
    auto* ring = go->AddComponent<ormek::CircleImage>();
    ring->fill = false;
    ring->thickness = 30;
    ring->segements = 72;
    for (auto _ : state) {
        // Marks the mesh stale on each pass; without this, mesh() could hand back the one it
        // already has and the loop would time nothing.
        ring->SetVerticesDirty();
        benchmark::DoNotOptimize(ring->mesh().vertices.data());
    }
    // Read after the loop, so the figure describes the mesh that was last built.
    state.counters["vertices"] = double(ring->mesh().vertices.size());
}
BENCHMARK(BM_CircleRingMesh);

static void BM_CircleRingHitTest(benchmark::State& state) {
    TestEngine t;
    auto* go = GameObject::Create("Ring");
    go->AddComponent<RectTransform>()->SetSizeDelta({300, 300});
    auto* ring = go->AddComponent<ormek::CircleImage>();
    ring->SetSprite(Sprite::Create(std::make_shared<Texture2D>("sheet", 8, 8)));
    ring->fill = false;
    ring->thickness = 30;
    ring->segements = 72;
    // Builds the mesh once ahead of the loop, so that the first hit test does not carry that cost.
    ring->mesh();
    float x = 0;
    for (auto _ : state) {
        // Moves the point along the line y = x / 2 in steps of 7, so the tests do not all hit one
        // spot. From 0 it climbs to 154, which is past 150 (half the width of the rectangle), and
        // starts again at -150.
        x = x > 150 ? -150 : x + 7;
        benchmark::DoNotOptimize(ring->IsRaycastLocationValid({x, x * 0.5f}, nullptr));
    }
}
BENCHMARK(BM_CircleRingHitTest);

static void BM_TextGradientList(benchmark::State& state) {
    TestEngine t;
    auto* go = GameObject::Create("Label");
    go->AddComponent<RectTransform>()->SetSizeDelta({1000, 200});
    auto* text = go->AddComponent<Text>();
    text->SetText("The quick brown fox jumps over the dog!!");
    auto* fx = go->AddComponent<ormek::TextGradientList>();
    // Four colour keys at 0, 0.3, 0.6 and 1 make three unequal spans. The alpha keys are passed
    // back as they were.
    fx->gradientColor.SetKeys({{Color(1, 0, 0, 1), 0},
                               {Color(1, 1, 0, 1), 0.3f},
                               {Color(0, 1, 0, 1), 0.6f},
                               {Color(0, 0, 1, 1), 1}},
                              fx->gradientColor.alphaKeys);
    for (auto _ : state) {
        // Each pass has to lay out the label and apply the gradient again, so the time covers
        // both.
        text->SetVerticesDirty();
        benchmark::DoNotOptimize(text->mesh().vertices.data());
    }
    state.counters["vertices"] = double(text->mesh().vertices.size());
}
BENCHMARK(BM_TextGradientList);

BENCHMARK_MAIN();
