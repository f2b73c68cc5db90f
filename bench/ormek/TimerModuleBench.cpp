// Timer throughput: timers added and fired per second by the timer module's data component,
// beside a plain std::priority_queue doing the same work, and the cost of DelTimer (a scan by
// id) with 10^5 timers pending, and the keyed queue's comparison inline against virtual. The clock
// is a manual one, so only the queue work is measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <vector>

#include "engine/core/Clock.h"
#include "ormek/Modules/TimerModule/TimerModuleDataComp.h"

using namespace ormek;

namespace {

// Start times spread over one second, the same for both contenders.
std::vector<uint32_t> Starts(int64_t n) {
    std::mt19937 rng(1234);
    std::vector<uint32_t> starts(static_cast<size_t>(n));
    for (auto& s : starts)
        s = uint32_t(rng() % 1000);
    return starts;
}

// A data component on a manual clock, its stopwatch already running.
struct TimerRig {
    engine::ManualClock clock;
    TimerModuleDataComp timers;
    TimerRig() {
        engine::Clock::SetCurrent(&clock);
        timers.AddTimer(0, 0, std::make_shared<TimerData<>>());
        timers.Tick(); // starts the stopwatch
        timers.Reset();
    }
    ~TimerRig() { engine::Clock::SetCurrent(nullptr); }
};

void TimerModuleAddAndFire(benchmark::State& state) {
    TimerRig rig;
    auto starts = Starts(state.range(0));
    int64_t fired = 0;
    for (auto _ : state) {
        for (uint32_t s : starts)
            rig.timers.AddTimer(s, 0, std::make_shared<TimerData<>>([&fired] { ++fired; }));
        rig.clock.Advance(1.001);
        rig.timers.Tick();
    }
    if (fired != state.iterations() * state.range(0)) state.SkipWithError("timers lost");
    state.SetItemsProcessed(fired);
}
BENCHMARK(TimerModuleAddAndFire)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct PlainTimer {
    uint64_t due;
    uint32_t id;
    std::function<void()> action;
    bool operator<(const PlainTimer& o) const { return due > o.due; } // smallest due on top
};

void PriorityQueueAddAndFire(benchmark::State& state) {
    auto starts = Starts(state.range(0));
    int64_t fired = 0;
    uint64_t clock = 0;
    uint32_t nextId = 0;
    for (auto _ : state) {
        std::priority_queue<PlainTimer> queue;
        for (uint32_t s : starts)
            queue.push({clock + s + 1, ++nextId, [&fired] { ++fired; }});
        clock += 1001;
        while (!queue.empty() && queue.top().due <= clock) {
            auto action = queue.top().action;
            queue.pop();
            action();
        }
    }
    if (fired != state.iterations() * state.range(0)) state.SkipWithError("timers lost");
    state.SetItemsProcessed(fired);
}
BENCHMARK(PriorityQueueAddAndFire)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The keyed queue alone: N enqueues then N dequeues. The queue's own class compares inline;
// a subclass with its own IsHigher pays the virtual call per comparison that every queue paid
// before, so the second figure is the baseline of the first.
using TimerQueue = KeyedPriorityQueue<uint32_t, std::shared_ptr<TimerDataBase>, uint64_t>;
struct VirtualOrderQueue : TimerQueue {
    bool IsHigher(const uint64_t& p1, const uint64_t& p2) const override { return p1 <= p2; }
};

template <class Queue> void QueueEnqueueDequeue(benchmark::State& state) {
    auto starts = Starts(state.range(0));
    auto entry = std::make_shared<TimerData<>>();
    Queue queue;
    for (auto _ : state) {
        uint32_t id = 0;
        for (uint32_t s : starts)
            queue.Enqueue(++id, entry, s);
        while (queue.Count() > 0)
            benchmark::DoNotOptimize(queue.Dequeue());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void KeyedQueueInlineOrder(benchmark::State& state) {
    QueueEnqueueDequeue<TimerQueue>(state);
}
void KeyedQueueVirtualOrder(benchmark::State& state) {
    QueueEnqueueDequeue<VirtualOrderQueue>(state);
}
BENCHMARK(KeyedQueueInlineOrder)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyedQueueVirtualOrder)->Arg(100000)->Unit(benchmark::kMillisecond);

// Deleting a pending timer (found anywhere in the heap) and adding one back, so that the
// queue stays at N.
void DelTimerPending(benchmark::State& state) {
    TimerRig rig;
    std::vector<uint32_t> ids;
    for (uint32_t s : Starts(state.range(0)))
        ids.push_back(rig.timers.AddTimer(s, 0, std::make_shared<TimerData<>>()));
    std::mt19937 rng(99);
    for (auto _ : state) {
        size_t at = rng() % ids.size();
        rig.timers.DelTimer(ids[at]);
        ids[at] = rig.timers.AddTimer(uint32_t(rng() % 1000), 0, std::make_shared<TimerData<>>());
    }
    state.counters["pending"] = double(rig.timers.Count());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DelTimerPending)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The worst case: an id that is not queued, so the whole heap is scanned.
void DelTimerAbsent(benchmark::State& state) {
    TimerRig rig;
    for (uint32_t s : Starts(state.range(0)))
        rig.timers.AddTimer(s, 0, std::make_shared<TimerData<>>());
    for (auto _ : state)
        rig.timers.DelTimer(0);
    state.counters["pending"] = double(rig.timers.Count());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DelTimerAbsent)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
