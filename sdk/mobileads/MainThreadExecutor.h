#pragma once
// Moves work from the SDK's event thread to the game: an action handed over runs on the main
// loop in the next frame (in the order handed over).
#include <functional>

namespace mobileads {

class MainThreadExecutor {
public:
    static void ExecuteInUpdate(std::function<void()> action); // any thread
};

} // namespace mobileads
