#pragma once
// A callback on the main loop at the next timer tick, registered from any thread.
//
// The socket services hand notices and received messages to the main loop this way. They go
// to the timer module directly rather than through a module's Module_TimerComp: that
// component lists its ids in a plain vector that the main thread also uses, while the timer
// module's own queue is locked for exactly this use.
#include <cstdint>
#include <functional>

#include "ormek/Modules/TimerModule/TimerModule.h"

namespace ormek {

// The timer id, or 0 (and nothing runs) when no timer module is running.
inline uint32_t ZeroDelayTimer(std::function<void()> handler) {
    auto* timers = TimerModule::InstanceOrNull();
    return timers ? timers->AddTimer(0, 0, std::move(handler)) : 0;
}

} // namespace ormek
