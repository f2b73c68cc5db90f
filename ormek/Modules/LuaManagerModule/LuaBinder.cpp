/*
 * Collects binding functions with their priorities in a mutex-guarded list and later runs them on
 * a Lua state in sorted order. Bind leaves the list as it is, so it can serve several states.
 */
#include "ormek/Modules/LuaManagerModule/LuaBinder.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ormek {

namespace {

struct Entry {
    int priority;
    LuaBinder::Binding binding;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

std::mutex& EntriesMutex() {
    static std::mutex m;
    return m;
}

} // namespace

bool LuaBinder::Add(int priority, Binding binding) {
    std::lock_guard lock(EntriesMutex());
    Entries().push_back({priority, binding});
    return true;
}

bool LuaBinder::Bind(lua::State* L) {
    std::vector<Entry> entries;
    {
        // Bindings run from a copy, after the lock is released, so one that calls Add doesn't
        // deadlock.
        std::lock_guard lock(EntriesMutex());
        entries = Entries();
    }
    if (entries.empty()) return false;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
    for (const Entry& e : entries)
        e.binding(L);
    return true;
}

} // namespace ormek
