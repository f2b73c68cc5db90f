/*
 * Keeps Lua values in registry slots numbered by ref_, with a weak token that tells whether the
 * state behind the slot is still open. state() gives null once the token is gone or its L is
 * cleared, and copying or releasing then does nothing in Lua. A function call runs as Begin,
 * pushed arguments, then Finish, where ProtectedCall turns a Lua error into a string.
 */
#include "sdk/lua/LuaRef.h"

#include <lua.hpp>

#include "engine/core/Debug.h"

namespace lua {

namespace {

const char kTokenKey = 0; // its address keys the state's token in the registry

// Message handler for lua_pcall. It runs before the stack unwinds, so the failing frames are still
// there to trace. An error object whose __tostring gives a string is returned as that string,
// without a traceback.
int Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) return 1;
        msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
}

} // namespace

void SetToken(State* L, std::shared_ptr<StateToken>* token) {
    lua_pushlightuserdata(L, (void*)&kTokenKey);
    lua_pushlightuserdata(L, token);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

std::shared_ptr<StateToken> TokenOf(State* L) {
    lua_pushlightuserdata(L, (void*)&kTokenKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* token = static_cast<std::shared_ptr<StateToken>*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return token ? *token : nullptr;
}

LuaRef::LuaRef(State* L, int index) {
    if (lua_isnoneornil(L, index)) return;
    token_ = TokenOf(L);
    lua_pushvalue(L, index);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::~LuaRef() {
    Reset();
}

LuaRef::LuaRef(const LuaRef& other) {
    *this = other;
}

LuaRef& LuaRef::operator=(const LuaRef& other) {
    if (this == &other) return *this;
    Reset();
    // The copy takes a registry slot of its own, so resetting one reference does not free the
    // other's value.
    if (State* L = other.state()) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, other.ref_);
        ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
        token_ = other.token_;
    }
    return *this;
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : token_(std::move(other.token_)), ref_(std::exchange(other.ref_, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this == &other) return *this;
    Reset();
    token_ = std::move(other.token_);
    // The source gives up its slot; otherwise both would release the same number.
    ref_ = std::exchange(other.ref_, LUA_NOREF);
    return *this;
}

State* LuaRef::state() const {
    if (ref_ == LUA_NOREF || ref_ == LUA_REFNIL) return nullptr;
    auto token = token_.lock();
    return token && token->L ? token->active() : nullptr;
}

void LuaRef::Reset() {
    if (State* L = state()) luaL_unref(L, LUA_REGISTRYINDEX, ref_);
    ref_ = LUA_NOREF;
    token_.reset();
}

void LuaRef::Push(State* L) const {
    if (!state()) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
}

Type LuaRef::type() const {
    State* L = state();
    if (!L) return Type::Nil;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    Type t = Type(lua_type(L, -1));
    lua_pop(L, 1);
    return t;
}

std::optional<std::string> ProtectedCall(State* L, int nargs, int nresults) {
    // With two arguments and a top of 7, the function is at 5; the handler goes in there and the
    // function moves to 6. On error the cut to fn - 1 leaves 4 values, as before the function was
    // pushed.
    int fn = lua_gettop(L) - nargs;
    lua_pushcfunction(L, Traceback);
    lua_insert(L, fn);
    int rc = lua_pcall(L, nargs, nresults, fn);
    if (rc == 0) {
        lua_remove(L, fn);
        return std::nullopt;
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string msg = s ? std::string(s, n) : std::string("(error without a message)");
    lua_settop(L, fn - 1);
    return msg;
}

// Returns -1 with nothing pushed when the reference is empty. The caller must then skip both the
// arguments and Finish, which needs a live state.
int LuaFunction::Begin() const {
    State* L = state();
    if (!L) return -1;
    int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return base;
}

bool LuaFunction::Finish(int base, int nargs, int nresults) const {
    State* L = state();
    if (auto error = ProtectedCall(L, nargs, nresults)) {
        engine::Debug::LogError("LUA ERROR: " + *error);
        lua_settop(L, base);
        return false;
    }
    // Requested results stay above BASE, and the caller has to cut the stack back after reading
    // them.
    if (nresults == 0) lua_settop(L, base);
    return true;
}

LuaFunction LuaTable::GetFunction(const char* key) const {
    State* L = state();
    if (!L) return {};
    Push(L);
    lua_getfield(L, -1, key);
    LuaFunction fn;
    if (lua_isfunction(L, -1)) fn = LuaFunction(L, -1);
    lua_pop(L, 2);
    return fn;
}

} // namespace lua
