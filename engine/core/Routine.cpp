/*
 * Steps a coroutine through its handle and exposes the value its promise last stored.
 */
#include "engine/core/Routine.h"

namespace engine {
namespace {
// Cleared on each call because the non-const Current() gives callers a mutable reference to this
// shared object.
Yield& EmptyYield() {
    static Yield empty;
    empty = std::monostate{};
    return empty;
}
} // namespace

bool Routine::MoveNext() {
    if (!handle_ || handle_.done()) return false;
    handle_.resume();
    if (handle_.promise().error) {
        auto error = std::exchange(handle_.promise().error, nullptr);
        std::rethrow_exception(error);
    }
    return !handle_.done();
}

const Yield& Routine::Current() const {
    if (!handle_) return EmptyYield();
    return handle_.promise().current;
}

Yield& Routine::Current() {
    if (!handle_) return EmptyYield();
    return handle_.promise().current;
}

} // namespace engine
