/*
 * A heap of shared jobs is filled, changed and emptied through its public calls, and the tests
 * check the order in which jobs leave. A derived class reads the heap's own array after each step,
 * because a value's stored position is what callers hand to Adjust and must therefore follow every
 * swap.
 */
#include <gtest/gtest.h>

#include <random>

#include "ormek/Modules/TimerModule/BinaryHeap.h"

using namespace ormek;

namespace {

struct Job : BinaryHeapValue<Job> {
    explicit Job(int c) : cost(c) {}
    int cost;
    // Subtraction cannot overflow here, as the costs lie between 0 and 100.
    int CompareTo(const Job& other) const override { return cost - other.cost; }
};

using Heap = BinaryHeap<Job>;

// Exposes the layout to check that every value knows its position.
struct Inspectable : Heap {
    bool PositionsMatch() const {
        for (int i = 1; i <= size; ++i)
            if (heap[i]->pos != i) return false;
        return true;
    }
};

} // namespace

TEST(BinaryHeap, DequeuesInOrderAndKeepsPositions) {
    std::mt19937 rng(7);
    Inspectable h;
    for (int i = 0; i < 200; ++i) {
        h.Enqueue(std::make_shared<Job>(int(rng() % 100)));
        ASSERT_TRUE(h.PositionsMatch());
    }
    int last = -1;
    while (auto job = h.Dequeue()) {
        EXPECT_GE(job->cost, last);
        last = job->cost;
        ASSERT_TRUE(h.PositionsMatch());
    }
    EXPECT_EQ(h.Count(), 0);
    EXPECT_EQ(h.Dequeue(), nullptr);
}

TEST(BinaryHeap, AdjustSinksAValueThatBecameLower) {
    Inspectable h;
    std::vector<std::shared_ptr<Job>> jobs;
    for (int c : {1, 5, 3, 8, 9, 4}) {
        jobs.push_back(std::make_shared<Job>(c));
        h.Enqueue(jobs.back());
    }
    auto head = jobs[0];
    ASSERT_EQ(head->pos, 1);
    // Writing the cost does not move the node, so the heap order is broken until Adjust is told
    // the position. The 100 then sinks below both children and leaves last.
    head->cost = 100;
    h.Adjust(head->pos);
    EXPECT_TRUE(h.PositionsMatch());
    std::vector<int> order;
    while (auto job = h.Dequeue())
        order.push_back(job->cost);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 5, 8, 9, 100}));
}

TEST(BinaryHeap, EqualValuesLaterFirstAndClearKeepsItUsable) {
    Heap h;
    auto a = std::make_shared<Job>(2);
    auto b = std::make_shared<Job>(2);
    h.Enqueue(a);
    h.Enqueue(b);
    EXPECT_EQ(h.Dequeue(), b);
    h.Clear();
    EXPECT_EQ(h.Count(), 0);
    h.Enqueue(a);
    EXPECT_EQ(h.Dequeue(), a);
}
