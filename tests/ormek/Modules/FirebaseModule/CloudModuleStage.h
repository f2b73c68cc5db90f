#pragma once
// The engine on the manual clock with a cloud backend stage; frames run until SDK threads have
// answered (bounded by real time, since those answers take real time).
#include <chrono>
#include <functional>
#include <thread>

#include "engine/testing/TestEngine.h"
#include "tests/sdk/support/CloudBackendStage.h"

namespace ormektest {

inline bool FramesUntil(engine::TestEngine& t, const std::function<bool()>& pred,
                        double seconds = 60) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        t.Tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace ormektest
