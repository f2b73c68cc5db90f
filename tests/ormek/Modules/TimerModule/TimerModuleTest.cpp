// The timer module on the engine's manual clock: frames of 10 ms unless a case says otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "engine/core/MainThread.h"
#include "engine/core/Time.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/TimerModule/TimerModule.h"

using namespace ormek;

namespace {

struct TimerFixture : ::testing::Test {
    engine::TestEngine t{0.01};
    TimerModule* timers = nullptr;
    std::vector<std::string> fired;

    void SetUp() override {
        timers = Manager_ManagerModel::Instance()->StartModule<TimerModule>();
        t.Tick(); // started at the end of this frame
        ASSERT_EQ(timers->State, ModelBaseState::Start);
    }
    std::function<void()> Mark(std::string name) {
        return [this, name] { fired.push_back(name); };
    }
    uint32_t Clock() const { return timers->DataComp->m_unTick; }
};

} // namespace

TEST_F(TimerFixture, WithoutTimersTheClockDoesNotRun) {
    t.RunFrames(10);
    EXPECT_EQ(Clock(), 0u);
    EXPECT_FALSE(timers->DataComp->m_stopWatch.IsRunning());
}

// A zero-delay timer is due 1 ms after the clock of the last tick: it fires at the first tick
// that has added at least 1 ms. The first tick after the first timer only starts the clock.
TEST(TimerModule, ZeroDelayTimerFiresOnceAMillisecondHasPassed) {
    struct Case {
        double frame;
        int framesToFire;
    };
    for (const Case& c : std::vector<Case>{{0.01, 2}, {0.0004, 4}, {0.001, 2}}) {
        SCOPED_TRACE(c.frame);
        engine::TestEngine t(c.frame);
        auto* timers = Manager_ManagerModel::Instance()->StartModule<TimerModule>();
        t.Tick();
        bool fired = false;
        timers->AddTimer(0, [&] { fired = true; });
        int frames = 0;
        while (!fired && frames < 10) {
            t.Tick();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToFire);
        TimerModule::ResetInstance();
    }
}

TEST_F(TimerFixture, OneShotFiresOnceWhenDue) {
    uint32_t id = timers->AddTimer(50, Mark("a"));
    EXPECT_EQ(id, 1u);
    t.Tick(); // clock starts
    for (int i = 0; i < 5; ++i)
        t.Tick();
    EXPECT_TRUE(fired.empty()); // clock 50, due 51
    t.Tick();
    EXPECT_EQ(fired, std::vector<std::string>{"a"});
    t.RunFrames(20);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(timers->DataComp->Count(), 0);
}

// Of two timers with the same due time the one added later runs first. The heap decides
// beyond that: a node sinks past a child of equal due time, so with a third timer in the heap
// the equal pair can come out in the order it was added.
TEST_F(TimerFixture, TimersWithTheSameDueTimeFollowTheHeapOrder) {
    struct Case {
        std::vector<std::pair<std::string, uint32_t>> timers; // name, start ms, in adding order
        std::vector<std::string> order;
    };
    std::vector<Case> cases{
        {{{"first", 30}, {"second", 30}}, {"second", "first"}},
        {{{"first", 30}, {"second", 30}, {"earlier", 20}}, {"earlier", "first", "second"}},
        {{{"a", 30}, {"b", 30}, {"c", 30}}, {"c", "a", "b"}},
    };
    for (const Case& c : cases) {
        fired.clear();
        for (auto& [name, start] : c.timers)
            timers->AddTimer(start, Mark(name));
        t.RunFrames(6);
        EXPECT_EQ(fired, c.order);
    }
}

// A repeating timer that fell behind (a stall of the whole process) runs once per missed
// interval within one tick.
TEST_F(TimerFixture, RepeatingTimerCatchesUpAfterAStall) {
    int runs = 0;
    timers->AddTimer(100, 100, [&] { ++runs; });
    t.Tick(); // clock starts; due at 101, 201, ...
    t.clock().Advance(1.0);
    t.Tick(); // +1010 ms
    EXPECT_EQ(runs, 10);
    t.RunFrames(10); // clock 1110: one more, at 1101
    EXPECT_EQ(runs, 11);
}

TEST_F(TimerFixture, DeletingARepeatingTimerFromItsCallbackStopsIt) {
    int runs = 0;
    uint32_t id = 0;
    id = timers->AddTimer(10, 10, [&] {
        if (++runs == 3) timers->DelTimer(id);
    });
    t.RunFrames(20);
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(timers->DataComp->Count(), 0);
}

TEST_F(TimerFixture, DelTimerCancelsAndIgnoresUnknownIds) {
    uint32_t a = timers->AddTimer(20, Mark("a"));
    timers->AddTimer(20, Mark("b"));
    timers->DelTimer(a);
    timers->DelTimer(12345);
    t.RunFrames(5);
    EXPECT_EQ(fired, std::vector<std::string>{"b"});
}

TEST_F(TimerFixture, ResetDropsTimersAndRestartsIdsAndClock) {
    timers->AddTimer(500, Mark("dropped"));
    timers->AddTimer(10, 10, Mark("repeat"));
    t.RunFrames(5);
    ASSERT_GT(Clock(), 0u);
    timers->Reset();
    EXPECT_EQ(Clock(), 0u);
    EXPECT_EQ(timers->DataComp->Count(), 0);
    fired.clear();
    EXPECT_EQ(timers->AddTimer(5, Mark("fresh")), 1u);
    t.RunFrames(60);
    EXPECT_EQ(fired, std::vector<std::string>{"fresh"});
    // The stopwatch kept running, so the clock restarts from 0 at once.
    EXPECT_EQ(Clock(), 600u);
}

TEST_F(TimerFixture, CallbackAddingAZeroDelayTimerRunsItNextTick) {
    timers->AddTimer(10, [&] {
        fired.push_back("outer");
        timers->AddTimer(0, Mark("inner"));
    });
    t.RunFrames(3);
    EXPECT_EQ(fired, std::vector<std::string>{"outer"});
    t.Tick();
    EXPECT_EQ(fired, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(TimerFixture, TypedTimersPassTheirValuesEveryRun) {
    std::vector<std::string> seen;
    timers->AddTimer<int>(
        10, 0, [&](int v) { seen.push_back(std::to_string(v)); }, 7);
    timers->AddTimer<int, std::string>(
        20, 100, [&](int v, std::string s) { seen.push_back(s + std::to_string(v)); }, 2, "x");
    timers->AddTimer<char, int, bool>(
        30, 0,
        [&](char c, int n, bool b) { seen.push_back(std::string(size_t(n), c) + (b ? "!" : "")); },
        'z', 3, true);
    t.RunFrames(5); // clock 40
    EXPECT_EQ(seen, (std::vector<std::string>{"7", "x2", "zzz!"}));
    t.RunFrames(10); // clock 140: the repeating one again, at 121
    EXPECT_EQ(seen, (std::vector<std::string>{"7", "x2", "zzz!", "x2"}));
}

// The clock is real time: a paused game (time scale 0) still runs its timers, and frames of a
// fraction of a millisecond are not lost.
TEST_F(TimerFixture, ClockFollowsRealTimeAtAnyTimeScaleAndFrameRate) {
    engine::Time::SetTimeScale(0);
    t.SetFrameSeconds(1.0 / 60.0);
    timers->AddTimer(1000, Mark("second"));
    t.Tick(); // clock starts
    t.RunFrames(60);
    EXPECT_EQ(Clock(), 1000u);
    t.Tick();
    EXPECT_EQ(fired, std::vector<std::string>{"second"});
}

TEST_F(TimerFixture, ExceptionFromACallbackLeavesTheRestForTheNextTick) {
    timers->AddTimer(10, [] { throw std::runtime_error("timer failed"); });
    timers->AddTimer(10, 10, Mark("repeat"));
    timers->AddTimer(20, Mark("later"));
    t.RunFrames(3);
    // The repeating one was added later, so it ran first and was queued again.
    EXPECT_EQ(fired, std::vector<std::string>{"repeat"});
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Exception, "timer failed"));
    t.Tick();
    EXPECT_EQ(fired, (std::vector<std::string>{"repeat", "later", "repeat"}));
}

TEST_F(TimerFixture, ClosedModuleRunsNoMoreTimers) {
    timers->AddTimer(10, Mark("never"));
    Manager_ManagerModel::Instance()->CloseModule<TimerModule>();
    t.RunFrames(5);
    EXPECT_TRUE(fired.empty());
}

// Other threads add and delete timers while the main thread ticks; every id is unique and
// every timer that was not deleted fires on the main thread.
TEST_F(TimerFixture, TimersMayBeAddedAndDeletedFromOtherThreads) {
    constexpr int kThreads = 4, kEach = 500;
    std::atomic<int> runs{0};
    std::atomic<bool> offMain{false};
    std::vector<std::vector<uint32_t>> ids(kThreads);
    std::vector<std::thread> workers;
    for (int w = 0; w < kThreads; ++w)
        workers.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                uint32_t id = timers->AddTimer(uint32_t(i % 50), [&] {
                    if (!engine::MainThread::IsMainThread()) offMain = true;
                    ++runs;
                });
                ids[w].push_back(id);
                if (i % 5 == 0) timers->DelTimer(id);
            }
        });
    for (int frame = 0; frame < 5; ++frame)
        t.Tick();
    for (auto& w : workers)
        w.join();
    t.RunFrames(10);
    std::set<uint32_t> unique;
    for (auto& list : ids)
        unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), size_t(kThreads * kEach));
    // A deletion can only miss a timer that already fired.
    EXPECT_GE(runs.load(), kThreads * kEach * 4 / 5);
    EXPECT_LE(runs.load(), kThreads * kEach);
    EXPECT_FALSE(offMain.load());
    EXPECT_EQ(timers->DataComp->Count(), 0);
}
