// The module clock counts milliseconds in 32 bits and wraps after about 49.7 days; timers keep
// their order and fire on time across the wrap.
#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/TimerModule/KeyedPriorityQueue.h"
#include "ormek/Modules/TimerModule/TimerModule.h"

using namespace ormek;

namespace {

constexpr double kWrapSeconds = 4294967.296; // 2^32 ms

struct WrapFixture : ::testing::Test {
    engine::TestEngine t{0.01};
    TimerModule* timers = nullptr;

    void SetUp() override {
        timers = Manager_ManagerModel::Instance()->StartModule<TimerModule>();
        t.Tick();
        // A first timer starts the clock; then real time jumps to SECONDS before the wrap.
        timers->AddTimer(0, [] {});
        t.Tick();
    }
    void MoveClockTo(double secondsBeforeWrap) {
        t.clock().Advance(kWrapSeconds - secondsBeforeWrap);
        t.Tick();
    }
    uint32_t Clock() const { return timers->DataComp->m_unTick; }
};

} // namespace

TEST_F(WrapFixture, RepeatingTimersKeepFiringAcrossTheWrap) {
    MoveClockTo(5.0);
    ASSERT_GT(Clock(), 4294960000u);
    int runs = 0;
    timers->AddTimer(1000, 1000, [&] { ++runs; });
    t.RunFor(20.0);
    EXPECT_LT(Clock(), 20000u); // the clock has wrapped
    EXPECT_GE(runs, 19);
    EXPECT_LE(runs, 20);
    const int before = runs;
    t.RunFor(3.0);
    EXPECT_GE(runs - before, 2);
}

TEST_F(WrapFixture, AOneShotDueAfterTheWrapWaitsForItsTime) {
    MoveClockTo(2.0);
    bool early = false, late = false;
    timers->AddTimer(5000, [&] { late = true; });
    timers->AddTimer(1000, [&] { early = true; });
    t.RunFor(0.5);
    EXPECT_FALSE(early);
    EXPECT_FALSE(late);
    t.RunFor(1.0);
    EXPECT_TRUE(early);
    EXPECT_FALSE(late);
    t.RunFor(2.0); // past the wrap, 3.5 s after adding
    EXPECT_FALSE(late);
    t.RunFor(2.0);
    EXPECT_TRUE(late);
}

TEST_F(WrapFixture, TimersDueEitherSideOfTheWrapRunInDueOrder) {
    MoveClockTo(1.0);
    std::vector<int> order;
    timers->AddTimer(1500, [&] { order.push_back(3); }); // after the wrap
    timers->AddTimer(900, [&] { order.push_back(1); });  // before it
    timers->AddTimer(1100, [&] { order.push_back(2); }); // just after it
    t.RunFor(2.0);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A queue subclass with its own order still gets it; the inline comparison is for the
// queue's own class only.
TEST(KeyedPriorityQueue, ASubclassOrderIsStillUsed) {
    struct Reversed : KeyedPriorityQueue<int, int, int> {
        bool IsHigher(const int& a, const int& b) const override { return a >= b; }
    };
    Reversed reversed;
    KeyedPriorityQueue<int, int, int> plain;
    for (int p : {5, 1, 9, 3}) {
        reversed.Enqueue(p, p, p);
        plain.Enqueue(p, p, p);
    }
    EXPECT_EQ(reversed.Dequeue(), 9);
    EXPECT_EQ(plain.Dequeue(), 1);
    EXPECT_EQ(reversed.Remove(5), 5);
    EXPECT_EQ(reversed.Dequeue(), 3);
}
