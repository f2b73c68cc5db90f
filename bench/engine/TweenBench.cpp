// Cost of stepping 1000 tweens running at once (moves, scales and fades).
#include <benchmark/benchmark.h>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/testing/TestEngine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"

using namespace engine;

namespace {

void TweenStep1000(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    std::vector<Transform*> things;
    std::vector<CanvasGroup*> groups;
    // Three tweens on each of 334 objects would make 1002, so start() stops at 1000. The first 333
    // objects take 999, and the last gets a move but no scale or fade.
    for (int i = 0; i < 334; ++i) {
        auto* go = GameObject::Create("T");
        things.push_back(go->transform());
        groups.push_back(go->AddComponent<CanvasGroup>());
    }
    // Long, yoyo-looping tweens so the same 1000 run for the whole measurement.
    auto start = [&] {
        int n = 0;
        for (size_t i = 0; i < things.size() && n < 1000; ++i) {
            // The comma operator ties each count to the tween just created, which keeps the n <
            // 1000 tests exact.
            Tweens::LocalMove(things[i], {1, 2, 3}, 5).SetLoops(-1, LoopType::Yoyo), ++n;
            if (n < 1000)
                Tweens::Scale(things[i], 2.0f, 5)
                    .SetEase(Ease::OutBack)
                    .SetLoops(-1, LoopType::Yoyo),
                    ++n;
            if (n < 1000) Tweens::Fade(groups[i], 0, 5).SetLoops(-1, LoopType::Yoyo), ++n;
        }
    };
    start();
    // The benchmarks step the tween system directly, so the rest of a frame is not in the figures.
    auto& system = TweenSystem::Current();
    // A step of zero length lets the new tweens take their first step before timing, without
    // moving them along.
    system.Step(0, 0);
    for (auto _ : state)
        system.Step(1.0f / 60, 1.0f / 60);
    // Read after the loop, so the counter shows how many tweens were really still running.
    state.counters["tweens"] = double(Tweens::ActiveCount());
}
BENCHMARK(TweenStep1000)->Unit(benchmark::kMicrosecond);

void TweenCreateAndFinish1000(benchmark::State& state) {
    Debug::SetStderr(false);
    TestEngine t;
    std::vector<Transform*> things;
    for (int i = 0; i < 1000; ++i)
        things.push_back(GameObject::Create("T")->transform());
    auto& system = TweenSystem::Current();
    for (auto _ : state) {
        for (auto* tr : things)
            Tweens::LocalMove(tr, {1, 0, 0}, 0.1f);
        // Eight steps of 1/60 s make about 0.133 s, longer than the 0.1 s tweens. They all end
        // within the iteration that made them, and the next one starts with none left over.
        for (int f = 0; f < 8; ++f)
            system.Step(1.0f / 60, 1.0f / 60);
    }
    state.counters["tweens"] = 1000;
}
BENCHMARK(TweenCreateAndFinish1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
