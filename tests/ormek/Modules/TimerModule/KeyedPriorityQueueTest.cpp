/*
 * Keyed items go through the queue, and what comes out is compared with a known order or with a
 * sorted reference set. Each item is a shared string, so an empty pointer can stand for "nothing
 * found" and also ends the draining loop. Lookups by key, pruned searches by priority and the
 * event for a changed head all work on the same heap, so several tests depend on the exact
 * position of each node.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>

#include "ormek/Modules/TimerModule/KeyedPriorityQueue.h"

using namespace ormek;

namespace {

using Item = std::shared_ptr<std::string>;
using Queue = KeyedPriorityQueue<int, Item, uint64_t>;

Item Make(const std::string& s) {
    return std::make_shared<std::string>(s);
}

// Empties the queue as a side effect. The loop stops at the first null item, so a null must not be
// enqueued in a test that uses this.
std::vector<std::string> Drain(Queue& q) {
    std::vector<std::string> out;
    while (Item v = q.Dequeue())
        out.push_back(*v);
    return out;
}

} // namespace

TEST(KeyedPriorityQueue, EmptyQueueGivesNothing) {
    Queue q;
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Dequeue(), nullptr);
    EXPECT_EQ(q.Peek(), nullptr);
    EXPECT_EQ(q.Remove(1), nullptr);
    EXPECT_EQ(q.FindByPriority(100, [](const Item&) { return true; }), nullptr);
}

TEST(KeyedPriorityQueue, DequeuesSmallestPriorityFirst) {
    Queue q;
    int key = 0;
    for (uint64_t p : {5, 3, 9, 1, 7})
        q.Enqueue(++key, Make(std::to_string(p)), p);
    EXPECT_EQ(*q.Peek(), "1");
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"1", "3", "5", "7", "9"}));
}

// Equal priorities: the entry enqueued later rises above its equal parent and leaves first.
TEST(KeyedPriorityQueue, OfTwoEqualPrioritiesTheLaterLeavesFirst) {
    Queue q;
    q.Enqueue(1, Make("early"), 5);
    q.Enqueue(2, Make("late"), 5);
    q.Enqueue(3, Make("later-but-bigger"), 6);
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"late", "early", "later-but-bigger"}));
}

// Removing position 4 moves the last node (priority 4) there; it is lower than its new parent
// (10) and must rise, or the heap would hand out 10 before 4.
TEST(KeyedPriorityQueue, RemovingAMiddleNodeWhoseReplacementMustRise) {
    Queue q;
    int key = 0;
    for (uint64_t p : {1, 10, 2, 11, 12, 3, 4})
        q.Enqueue(++key, Make(std::to_string(p)), p);
    // The argument is a key, not a position. They agree here because each priority was enqueued
    // below a smaller parent, so no node moved and the fourth key stayed in the fourth place.
    Item removed = q.Remove(4); // priority 11, at position 4
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(*removed, "11");
    EXPECT_EQ(q.Count(), 6);
    EXPECT_EQ(*q.Peek(), "1");
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"1", "2", "3", "4", "10", "12"}));
}

TEST(KeyedPriorityQueue, RemoveFindsByKeyAndIgnoresUnknownKeys) {
    Queue q;
    q.Enqueue(7, Make("seven"), 7);
    q.Enqueue(8, Make("eight"), 8);
    EXPECT_EQ(q.Remove(99), nullptr);
    EXPECT_EQ(*q.Remove(7), "seven");
    EXPECT_EQ(q.Remove(7), nullptr);
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"eight"}));
}

// Random operations against a sorted reference: the head is always the smallest priority.
TEST(KeyedPriorityQueue, KeepsHeapOrderUnderRandomOperations) {
    // The fixed seed makes a failing run repeatable. Half of the operations add, three in ten
    // dequeue and two in ten remove by key.
    std::mt19937 rng(42);
    Queue q;
    std::multiset<std::pair<uint64_t, int>> reference;
    int nextKey = 0;
    for (int step = 0; step < 20000; ++step) {
        int op = int(rng() % 10);
        // An empty reference forces an enqueue, so the branches below can read its first element
        // and take a remainder by its size.
        if (op < 5 || reference.empty()) {
            // Only 50 different priorities are used, so ties are frequent.
            uint64_t p = rng() % 50;
            int key = ++nextKey;
            q.Enqueue(key, Make(std::to_string(key)), p);
            reference.insert({p, key});
        } else if (op < 8) {
            Item v = q.Dequeue();
            ASSERT_NE(v, nullptr);
            uint64_t smallest = reference.begin()->first;
            // Among equal priorities the queue may hand out another entry than the first in the
            // set. The entry is therefore found by the key in its text, and only its priority has
            // to equal the smallest one.
            auto it = std::find_if(reference.begin(), reference.end(),
                                   [&](auto& e) { return e.second == std::stoi(*v); });
            ASSERT_NE(it, reference.end());
            ASSERT_EQ(it->first, smallest);
            reference.erase(it);
        } else {
            auto it = reference.begin();
            std::advance(it, rng() % reference.size());
            Item v = q.Remove(it->second);
            ASSERT_NE(v, nullptr);
            ASSERT_EQ(std::stoi(*v), it->second);
            reference.erase(it);
        }
        ASSERT_EQ(q.Count(), int(reference.size()));
    }
}

TEST(KeyedPriorityQueue, FindByPriorityPrunesLowerNodesAndTakesLeftFirst) {
    Queue q;
    int key = 0;
    for (uint64_t p : {1, 2, 3, 4, 5, 6, 7})
        q.Enqueue(++key, Make(std::to_string(p)), p);
    auto even = [](const Item& v) { return std::stoi(*v) % 2 == 0; };
    // Ascending input leaves the array as 1 to 7, so 2 is the left child of the head. The head
    // fails the test and 2 is the first match.
    EXPECT_EQ(*q.FindByPriority(7, even), "2");
    EXPECT_EQ(q.FindByPriority(1, even), nullptr); // only the head is visited
    auto big = [](const Item& v) { return std::stoi(*v) >= 4; };
    EXPECT_EQ(*q.FindByPriority(7, big), "4"); // left subtree (2, 4, 5) before right (3, 6, 7)
    // Nodes 1, 2 and 3 are within the limit but fail the test, while 4 and above match but lie
    // beyond the limit.
    EXPECT_EQ(q.FindByPriority(3, big), nullptr);
}

TEST(KeyedPriorityQueue, FirstElementChangedReportsHeadChanges) {
    Queue q;
    std::vector<std::pair<std::string, std::string>> seen;
    // An empty item becomes "-", so that missing heads can be compared as text.
    auto text = [](const Item& v) { return v ? *v : std::string("-"); };
    int id = q.FirstElementChanged.Add([&](Queue& sender, const auto& e) {
        EXPECT_EQ(&sender, &q);
        seen.push_back({text(e.OldFirstElement), text(e.NewFirstElement)});
    });
    q.Enqueue(1, Make("b"), 2);
    q.Enqueue(2, Make("c"), 3); // head unchanged: no event
    q.Enqueue(3, Make("a"), 1);
    q.Remove(2); // not the head: no event
    // Removing the head by key reports the old head, "a" to "b", unlike the Dequeue below.
    q.Remove(3);
    q.Enqueue(5, Make("d"), 5);
    q.Dequeue(); // reported with an empty old head
    q.Dequeue(); // now empty: old and new both empty, so nothing is raised
    q.Dequeue();
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                        {"-", "b"}, {"b", "a"}, {"a", "b"}, {"-", "d"}}));
    // Once the handler is removed by its id, a new head no longer adds to the four recorded
    // changes.
    q.FirstElementChanged.Remove(id);
    q.Enqueue(4, Make("d"), 1);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(KeyedPriorityQueue, ClearLeavesAUsableQueue) {
    Queue q;
    for (int i = 1; i <= 5; ++i)
        q.Enqueue(i, Make(std::to_string(i)), uint64_t(i));
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Peek(), nullptr);
    q.Enqueue(9, Make("9"), 9);
    q.Enqueue(8, Make("8"), 8);
    EXPECT_EQ(Drain(q), (std::vector<std::string>{"8", "9"}));
}
