#pragma once
// The registration of framework classes with the script host. Each binding file adds its
// part with Add from a function that ormek::RegisterFrameworkTypes calls; Bind runs them all,
// in the order of their priorities (bases before derived classes), parts of one priority in
// the order they were added. A program that never registered cannot run scripts: Bind then
// reports false.
#include <functional>

#include "sdk/lua/LuaStack.h"

namespace ormek {

class LuaBinder {
public:
    using Binding = void (*)(lua::State* L);
    // PRIORITY orders the parts: lower first.
    static bool Add(int priority, Binding binding);
    static bool Bind(lua::State* L);
};

} // namespace ormek
