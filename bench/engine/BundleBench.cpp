// Bundle costs: checking and indexing a whole file from memory, building assets on first
// request, and serving them from the bundle afterwards.
#include <benchmark/benchmark.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/core/Debug.h"
#include "engine/core/Prefab.h"

using namespace engine;

namespace {

// COUNT prefabs of about SIZE bytes each.
std::string MakeBundle(int count, size_t size) {
    // COUNT shapes the bundle's index and SIZE its payload, so a benchmark can vary one while the
    // other stays fixed.
    AssetBundleWriter w("bench/prefab");
    for (int i = 0; i < count; ++i) {
        std::string name = "P" + std::to_string(i);
        // The filler in tag carries the requested size; the name and the JSON syntax add a few
        // dozen bytes on top, which is why SIZE is only approximate.
        std::string json =
            R"({"name": ")" + name + R"(", "tag": ")" + std::string(size, 'x') + R"("})";
        w.Add(name, "prefab/" + name + ".prefab.json", "Prefab", json);
    }
    return w.Finish();
}

void BundleLoadFromMemory(benchmark::State& state) {
    Debug::SetStderr(false);
    std::string bytes = MakeBundle(int(state.range(0)), size_t(state.range(1)));
    for (auto _ : state) {
        auto b = AssetBundle::LoadFromMemory(bytes, "bench.zyph");
        benchmark::DoNotOptimize(b.get());
        // Unloading sits inside the timed loop, so each figure covers a load together with its
        // unload.
        b->Unload(true);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.SetItemsProcessed(state.iterations());
    state.counters["bundle_bytes"] = double(bytes.size());
}
// Both runs hold 64 prefabs. The payload grows from about 16 KiB (64 x 256) to about 4 MiB (64 x
// 65536), so the gap between them is the cost per byte rather than per entry.
BENCHMARK(BundleLoadFromMemory)
    ->Args({64, 256})
    ->Args({64, 64 << 10})
    ->Unit(benchmark::kMicrosecond);

void AssetFirstLoad(benchmark::State& state) {
    Debug::SetStderr(false);
    const int count = int(state.range(0));
    std::string bytes = MakeBundle(count, 256);
    std::vector<std::string> names;
    // MakeBundle stores P0, P1 and so on, while these requests spell the names with a lower-case
    // p.
    for (int i = 0; i < count; ++i)
        names.push_back("p" + std::to_string(i));
    for (auto _ : state) {
        // A bundle can give a first request for each name only once, so every iteration needs a
        // new one. Loading and unloading it stay outside the clock.
        state.PauseTiming();
        auto b = AssetBundle::LoadFromMemory(bytes, "bench.zyph");
        state.ResumeTiming();
        for (auto& n : names)
            benchmark::DoNotOptimize(b->LoadAsset<Prefab>(n).get());
        state.PauseTiming();
        b->Unload(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(AssetFirstLoad)->Arg(64)->Unit(benchmark::kMicrosecond);

void AssetCachedLoad(benchmark::State& state) {
    Debug::SetStderr(false);
    auto b = AssetBundle::LoadFromMemory(MakeBundle(64, 256), "bench.zyph");
    // Builds all 64 prefabs before timing starts, so the loop's requests for P63, the last one
    // added, find it already made.
    b->LoadAllAssets<Prefab>();
    for (auto _ : state)
        benchmark::DoNotOptimize(b->LoadAsset<Prefab>("P63").get());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AssetCachedLoad);

} // namespace

BENCHMARK_MAIN();
