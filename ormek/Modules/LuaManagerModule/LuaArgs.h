#pragma once
// Argument arrays across the script boundary. An array given to a Lua function is spread into
// one Lua argument per entry; a Lua table given where C++ wants an array becomes one entry per
// element of its sequence (numbers as double, strings, booleans, everything else as a LuaRef).
#include <any>

#include "ormek/Args.h"
#include "sdk/lua/LuaBind.h"

namespace ormek {

// Pushes one entry: numbers, text, booleans, byte strings, Lua references, bound objects
// (modules, components, scene objects) and nested arrays; anything else is nil.
void PushAny(lua::State* L, const std::any& value);
Args ToArgs(lua::State* L, int index);
// Calls FN with SELF (when given) followed by the entries of ARGS.
bool CallSpread(const lua::LuaFunction& fn, const Args& args);

} // namespace ormek

template <> struct lua::Stack<ormek::Args> {
    static void Push(lua::State* L, const ormek::Args& args);
    static ormek::Args Get(lua::State* L, int i) { return ormek::ToArgs(L, i); }
};
