#pragma once
// The one way other threads reach the game: Post queues a call that the main thread runs at
// step 2 of the next frame, in posting order.
#include <functional>

namespace engine {

class MainThread {
public:
    static void Post(std::function<void()> fn); // any thread
    static void Drain();                        // main thread; runs what was queued so far
    static bool IsMainThread();
    static void MarkCurrentAsMain();
};

} // namespace engine
