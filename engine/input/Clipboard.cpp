/*
 * Sends clipboard text to the backend's functions when set, otherwise to an in-process string, all
 * under one mutex.
 */
#include "engine/input/Clipboard.h"

#include <mutex>

namespace engine {

namespace {
struct State {
    std::mutex mutex;
    std::string text;
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};
State& S() {
    static State s;
    return s;
}
} // namespace

std::string Clipboard::GetText() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The backend runs with the lock held, so it must not call back into Clipboard: the mutex is
    // not recursive.
    return s.get ? s.get() : s.text;
}

void Clipboard::SetText(const std::string& utf8) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (s.set)
        s.set(utf8);
    else
        s.text = utf8;
}

void Clipboard::SetBackend(std::function<std::string()> get,
                           std::function<void(const std::string&)> set) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.get = std::move(get);
    s.set = std::move(set);
}

} // namespace engine
