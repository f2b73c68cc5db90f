#pragma once
// A binary min-heap of shared values that know their own position (pos), so that a value whose
// order changed can be re-sorted in place with Adjust(pos). Same 1-based layout as
// KeyedPriorityQueue; a value is "higher" than another when its CompareTo gives 0 or less.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ormek {

template <class T> class BinaryHeapValue {
public:
    virtual ~BinaryHeapValue() = default;
    int32_t pos = 0; // always equal to the value's position in its heap
    // Negative: this one comes first; 0: equal; positive: OTHER comes first.
    virtual int CompareTo(const T& other) const { return 0; }
};

template <class T> class BinaryHeap {
public:
    using Ptr = std::shared_ptr<T>;

    BinaryHeap() { heap.push_back(placeHolder); }
    virtual ~BinaryHeap() = default;

    int Count() const { return size; }

    void Enqueue(Ptr value) {
        ++size;
        if (size == int(heap.size())) heap.push_back(placeHolder);
        int pos = size;
        while (pos > 1) {
            int parent = pos / 2;
            if (!IsHigher(*value, *heap[parent])) break;
            Place(pos, std::move(heap[parent]));
            pos = parent;
        }
        Place(pos, std::move(value));
    }

    // The head value, removed; nullptr when empty.
    Ptr Dequeue() {
        if (size == 0) return nullptr;
        Ptr result = std::move(heap[1]);
        if (size > 1) Place(1, std::move(heap[size]));
        heap[size] = placeHolder;
        --size;
        Heapify(1);
        return result;
    }

    // Restores the order below POS after the value there became lower.
    void Adjust(int pos) { Heapify(pos); }

    void Clear() {
        heap.clear();
        heap.push_back(placeHolder);
        size = 0;
    }

protected:
    virtual bool IsHigher(const T& a, const T& b) const { return a.CompareTo(b) <= 0; }

    std::vector<Ptr> heap;
    Ptr placeHolder;
    int size = 0;

private:
    void Place(int pos, Ptr value) {
        value->pos = pos;
        heap[pos] = std::move(value);
    }
    void Swap(int a, int b) {
        std::swap(heap[a], heap[b]);
        heap[a]->pos = a;
        heap[b]->pos = b;
    }
    void Heapify(int i) {
        for (;;) {
            int best = i;
            int left = 2 * i, right = 2 * i + 1;
            if (left <= size && IsHigher(*heap[left], *heap[i])) best = left;
            if (right <= size && IsHigher(*heap[right], *heap[best])) best = right;
            if (best == i) return;
            Swap(i, best);
            i = best;
        }
    }
};

} // namespace ormek
