// Costs of the engine core: a frame with many behaviours, resuming routines, instantiating
// prefabs.
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

// Update does next to nothing, so FrameLoop measures the engine's cost of reaching each behaviour.
// RoutineResume also uses one as the host of its routines.
struct Spinner : Behaviour {
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

struct Field : Behaviour {
    int value = 0;
    // The base class reads its own fields first. The key "value" must match the one in the JSON
    // that PrefabInstantiate builds.
    void Serialize(PrefabArchive& ar) override {
        Behaviour::Serialize(ar);
        ar.Field("value", value);
    }
};
// Prefab JSON refers to the component by this registered name, not by the struct's name, so the
// two strings must change together.
ENGINE_REGISTER_COMPONENT(Field, "BenchField");

void FrameLoop(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("S")->AddComponent<Spinner>();
    // One untimed frame takes the work that new objects cause on their first tick out of the
    // measurement.
    t.Tick();
    for (auto _ : state) t.Tick();
    state.counters["behaviours"] = double(state.range(0));
}
BENCHMARK(FrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

void RoutineResume(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    auto* host = GameObject::Create("Host")->AddComponent<Spinner>();
    // The routines never finish, so each tick has all of them to resume and the item count is
    // ticks times routines. The lambda must stay without captures: its closure dies at the end of
    // the statement, while the coroutine lives on.
    for (int i = 0; i < state.range(0); ++i)
        host->StartCoroutine([]() -> Routine {
            for (;;) co_yield nullptr;
        }());
    for (auto _ : state) t.Tick();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RoutineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

void PrefabInstantiate(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    // The extra pair of braces makes components an array holding one object; without it the JSON
    // would be a plain object.
    nlohmann::json node = {{"name", "Item"}, {"components", {{{"type", "BenchField"}, {"value", 3}}}}};
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < 20; ++i)
        children.push_back({{"name", "Part" + std::to_string(i)},
                            {"transform", {{"localPosition", {i, 0, 0}}}},
                            {"components", {{{"type", "BenchField"}, {"value", i}}}}});
    // With 20 children under the root, one Instantiate builds 21 objects, each with a BenchField.
    node["children"] = children;
    Prefab prefab;
    prefab.name = "Item";
    prefab.data = node;
    for (auto _ : state) {
        GameObject* go = Instantiate(prefab);
        benchmark::DoNotOptimize(go);
        // No tick runs in this loop, so the copy is destroyed at once; otherwise copies would pile
        // up and later iterations would run in a fuller scene.
        DestroyImmediate(go);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PrefabInstantiate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
