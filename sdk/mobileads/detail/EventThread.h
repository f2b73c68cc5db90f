#pragma once
// The SDK's own thread: every ad event and completion is raised here, in the order posted.
#include <functional>
#include <thread>

namespace mobileads::detail {

class EventThread {
public:
    static void Post(std::function<void()> work); // any thread
    // Blocks until everything posted so far has run (test controller, shutdown).
    static void WaitIdle();
    static bool IsCurrent();
    static std::thread::id Id();
};

} // namespace mobileads::detail
