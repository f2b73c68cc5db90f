#pragma once
// The registration of framework classes with the script host. Each binding file adds its
// part with ORMEK_LUA_BINDING at static initialisation; Bind runs them all, in the order of
// their priorities (bases before derived classes). A program without any registration cannot
// run scripts: Bind then reports false.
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

#define ORMEK_LUA_BINDING_CONCAT_INNER(a, b) a##b
#define ORMEK_LUA_BINDING_CONCAT(a, b) ORMEK_LUA_BINDING_CONCAT_INNER(a, b)
// Registers FN (void FN(lua::State*)) with PRIORITY, at namespace scope in a .cpp file.
#define ORMEK_LUA_BINDING(priority, fn)                                                            \
    static const bool ORMEK_LUA_BINDING_CONCAT(kLuaBinding_, __LINE__) =                           \
        ::ormek::LuaBinder::Add(priority, fn)
