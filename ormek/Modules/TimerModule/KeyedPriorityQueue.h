#pragma once
// A binary min-heap of (key, value, priority) nodes with removal by key. Positions are 1-based
// (index 0 holds a placeholder), so the children of i are 2i and 2i+1 and its parent i / 2.
//
// Order: a parent is "higher" than or equal to its children, where IsHigher(p1, p2) means
// p1 <= p2, so the smallest priority is at the head. Because IsHigher includes equality, a new
// node rises above an equal parent (of two equal entries alone, the later leaves first) and a
// sinking node passes an equal child, so among more equal entries the heap's shape decides.
//
// V should be a handle that can be empty (a pointer, shared_ptr, optional): an empty V{} is
// what Dequeue, Peek, Remove and FindByPriority give when there is nothing.
//
// Not thread-safe, except that FirstElementChanged may be subscribed to and unsubscribed from
// any thread.
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ormek/Event.h"

namespace ormek {

template <class V> struct KeyedPriorityQueueHeadChangedEventArgs {
    V OldFirstElement;
    V NewFirstElement;
};

template <class K, class V, class P, class Compare = std::less<P>> class KeyedPriorityQueue {
public:
    struct HeapNode {
        K Key{};
        V Value{};
        P Priority{};
    };
    using HeadChangedEventArgs = KeyedPriorityQueueHeadChangedEventArgs<V>;

    KeyedPriorityQueue() { heap.push_back(placeHolder); }
    virtual ~KeyedPriorityQueue() = default;

    int Count() const { return size; }

    void Enqueue(K key, V value, P priority) {
        bool watched = !FirstElementChanged.Empty();
        V oldHead = watched && size > 0 ? heap[1].Value : V{};
        ++size;
        if (size == int(heap.size())) heap.push_back(placeHolder);
        HeapNode node{std::move(key), std::move(value), std::move(priority)};
        WithOrder([&](auto higher) { SiftUpFrom(size, std::move(node), higher); });
        if (watched) RaiseHeadChanged(oldHead, heap[1].Value);
    }

    // The head value, removed; empty when the queue is empty.
    V Dequeue() {
        V result{};
        if (size >= 1) {
            result = std::move(heap[1].Value);
            HeapNode last = std::move(heap[size]);
            heap[size] = placeHolder;
            --size;
            if (size > 0) WithOrder([&](auto higher) { SiftDownFrom(1, std::move(last), higher); });
        }
        if (!FirstElementChanged.Empty()) RaiseHeadChanged(V{}, size > 0 ? heap[1].Value : V{});
        return result;
    }

    V Peek() const { return size > 0 ? heap[1].Value : V{}; }
    // The head's priority; only when Count() > 0.
    const P& HeadPriority() const { return heap[1].Priority; }

    // Removes the first node (in position order) whose key is KEY; its value, or empty.
    V Remove(const K& key) {
        if (size == 0) return V{};
        bool watched = !FirstElementChanged.Empty();
        V oldHead = watched ? heap[1].Value : V{};
        int pos = 1;
        while (pos <= size && !(heap[pos].Key == key))
            ++pos;
        if (pos > size) return V{};
        V result = std::move(heap[pos].Value);
        if (pos != size) std::swap(heap[pos], heap[size]);
        heap[size] = placeHolder;
        --size;
        if (pos <= size) {
            WithOrder([&](auto higher) {
                HeapNode moved = std::move(heap[pos]);
                if (pos > 1 && higher(moved.Priority, heap[pos / 2].Priority))
                    SiftUpFrom(pos, std::move(moved), higher);
                else
                    SiftDownFrom(pos, std::move(moved), higher);
            });
        }
        if (watched) RaiseHeadChanged(oldHead, size > 0 ? heap[1].Value : V{});
        return result;
    }

    // Depth first from the head, left before right, visiting only nodes whose priority is
    // higher than or equal to PRIORITY: the first non-empty value that MATCH accepts.
    V FindByPriority(const P& priority, const std::function<bool(const V&)>& match) const {
        if (size == 0) return V{};
        return Search(1, priority, match);
    }

    void Clear() {
        heap.clear();
        heap.push_back(placeHolder);
        size = 0;
    }

    // Raised synchronously, with this queue as sender, whenever an operation leaves a different
    // value at the head.
    Event<KeyedPriorityQueue&, const HeadChangedEventArgs&> FirstElementChanged;

protected:
    virtual bool IsHigher(const P& p1, const P& p2) const { return !priorityComparer(p2, p1); }

    std::vector<HeapNode> heap;
    HeapNode placeHolder{};
    Compare priorityComparer{};
    int size = 0;

private:
    // Runs F with the order as a callable. A queue of exactly this class compares with the
    // comparer inline, which spares an indirect call per comparison on the timer's hot path;
    // a subclass may have its own IsHigher, so it gets the virtual call.
    template <class F> void WithOrder(F&& f) const {
        if (typeid(*this) == typeid(KeyedPriorityQueue)) {
            f([this](const P& p1, const P& p2) { return !priorityComparer(p2, p1); });
        } else {
            f([this](const P& p1, const P& p2) { return IsHigher(p1, p2); });
        }
    }

    // Moves NODE up from the hole at POS while it is higher than or equal to its parent.
    template <class Order> void SiftUpFrom(int pos, HeapNode node, Order higher) {
        while (pos > 1) {
            int parent = pos / 2;
            if (!higher(node.Priority, heap[parent].Priority)) break;
            heap[pos] = std::move(heap[parent]);
            pos = parent;
        }
        heap[pos] = std::move(node);
    }

    // Sift NODE down from the hole at I: the same comparisons as swapping it down step by step,
    // with one move per level instead of a swap. The order includes equality, so a node moves
    // down even past children of equal priority, and between equal children the right one is
    // taken.
    template <class Order> void SiftDownFrom(int i, HeapNode node, Order higher) {
        for (;;) {
            int left = 2 * i, right = 2 * i + 1;
            const P* best = &node.Priority;
            int bestPos = i;
            if (left <= size && higher(heap[left].Priority, *best)) {
                bestPos = left;
                best = &heap[left].Priority;
            }
            if (right <= size && higher(heap[right].Priority, *best)) bestPos = right;
            if (bestPos == i) break;
            heap[i] = std::move(heap[bestPos]);
            i = bestPos;
        }
        heap[i] = std::move(node);
    }

    V Search(int pos, const P& priority, const std::function<bool(const V&)>& match) const {
        if (pos > size || !IsHigher(heap[pos].Priority, priority)) return V{};
        const V& value = heap[pos].Value;
        if (!(value == V{}) && match(value)) return value;
        V found = Search(2 * pos, priority, match);
        if (!(found == V{})) return found;
        return Search(2 * pos + 1, priority, match);
    }

    void RaiseHeadChanged(const V& oldHead, const V& newHead) {
        if (oldHead == newHead) return;
        FirstElementChanged.Invoke(*this, HeadChangedEventArgs{oldHead, newHead});
    }
};

} // namespace ormek
