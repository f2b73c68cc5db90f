/*
 * Wraps the Lua C API so that the binding templates can work on the stack without seeing lua.hpp.
 * Beside the plain forwarding calls stand the argument checks, which test the type before
 * converting and report a mismatch through ArgError as a thrown LuaError. DescribeAt supplies the
 * "got" part of that message, using the class name when the value is a bound object.
 */
#include "sdk/lua/LuaStack.h"

#include <lua.hpp>

#include "sdk/lua/LuaClass.h"
#include "sdk/lua/LuaError.h"

namespace lua {

int Top(State* L) {
    return lua_gettop(L);
}
void SetTop(State* L, int top) {
    lua_settop(L, top);
}
Type TypeAt(State* L, int index) {
    // The cast relies on Type following the numbering of the LUA_T constants, from None at -1 to
    // Thread at 8, so the enum must not be reordered.
    return Type(lua_type(L, index));
}
const char* TypeName(Type type) {
    switch (type) {
    case Type::None:
        return "no value";
    case Type::Nil:
        return "nil";
    case Type::Boolean:
        return "boolean";
    case Type::LightUserdata:
        return "userdata";
    case Type::Number:
        return "number";
    case Type::String:
        return "string";
    case Type::Table:
        return "table";
    case Type::Function:
        return "function";
    case Type::Userdata:
        return "userdata";
    case Type::Thread:
        return "thread";
    }
    return "?";
}

std::string DescribeAt(State* L, int index) {
    void* root = nullptr;
    const ClassInfo* cls = nullptr;
    switch (InspectBox(L, index, &root, &cls)) {
    case BoxState::Alive:
        return cls->name;
    case BoxState::Destroyed:
        return "destroyed " + cls->name;
    case BoxState::NotABox:
        break;
    }
    return TypeName(TypeAt(L, index));
}

void PushNil(State* L) {
    lua_pushnil(L);
}
void PushBool(State* L, bool value) {
    lua_pushboolean(L, value);
}
void PushNumber(State* L, double value) {
    lua_pushnumber(L, value);
}
void PushString(State* L, std::string_view value) {
    lua_pushlstring(L, value.data(), value.size());
}
void PushValue(State* L, int index) {
    lua_pushvalue(L, index);
}
void Pop(State* L, int count) {
    lua_pop(L, count);
}
void NewTable(State* L) {
    lua_newtable(L);
}
void SetField(State* L, int index, const char* key) {
    // INDEX is resolved while the value is still on top, so a table just below it is -2.
    lua_setfield(L, index, key);
}
void GetField(State* L, int index, const char* key) {
    lua_getfield(L, index, key);
}
void RawSetI(State* L, int index, int n) {
    lua_rawseti(L, index, n);
}
void RawGetI(State* L, int index, int n) {
    lua_rawgeti(L, index, n);
}
size_t RawLen(State* L, int index) {
    return lua_objlen(L, index);
}
int RaiseTop(State* L) {
    return lua_error(L);
}

bool ToBool(State* L, int index) {
    // Only nil, false and an absent argument give false; 0 and an empty string are true.
    return lua_toboolean(L, index) != 0;
}

void ArgError(State* L, int index, std::string_view expected) {
    ArgError(L, index, expected, DescribeAt(L, index));
}

void ArgError(State*, int index, std::string_view expected, std::string_view got) {
    throw LuaError("bad argument #" + std::to_string(index) + " (" + std::string(expected) +
                   " expected, got " + std::string(got) + ")");
}

double CheckNumber(State* L, int index) {
    // The string "12" is refused here, although lua_tonumber would convert it.
    if (lua_type(L, index) != LUA_TNUMBER) ArgError(L, index, "number");
    return lua_tonumber(L, index);
}

std::string CheckString(State* L, int index) {
    int t = lua_type(L, index);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) ArgError(L, index, "string");
    size_t n = 0;
    // lua_tolstring turns a number into a string in its stack slot, so the type at INDEX changes.
    // Taking the length as well keeps embedded zeros.
    const char* s = lua_tolstring(L, index, &n);
    return std::string(s, n);
}

bool CheckBool(State* L, int index) {
    if (lua_type(L, index) != LUA_TBOOLEAN) ArgError(L, index, "boolean");
    return lua_toboolean(L, index) != 0;
}

void CheckFunction(State* L, int index) {
    if (lua_type(L, index) != LUA_TFUNCTION) ArgError(L, index, "function");
}

void CheckTable(State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) ArgError(L, index, "table");
}

std::string_view ToStringView(State* L, int index) {
    int t = lua_type(L, index);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) return {};
    size_t n = 0;
    const char* s = lua_tolstring(L, index, &n);
    // The view points into memory owned by Lua, so copy it before the string leaves the stack.
    return {s, n};
}

} // namespace lua
