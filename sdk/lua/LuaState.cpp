/*
 * Owns one Lua state from luaL_newstate to lua_close and offers loading, library and look-up calls
 * on it. The constructor plants a shared token in the registry, through which references learn
 * that the state has closed. Errors from running a chunk or opening a library reach C++ as
 * LuaException, while a failed table or function look-up gives an empty reference. Modules can
 * come from registered openers, search paths or a host callback placed among the package loaders.
 */
#include "sdk/lua/LuaState.h"

#include <dlfcn.h>
#include <lua.hpp>

#include "engine/core/Debug.h"
#include "sdk/lua/LuaError.h"

#ifndef TUOLUO_LUA51_CMOD_DIR
#define TUOLUO_LUA51_CMOD_DIR "/usr/lib/x86_64-linux-gnu/lua/5.1"
#endif
#ifndef TUOLUO_LUA51_LMOD_DIR
#define TUOLUO_LUA51_LMOD_DIR "/usr/share/lua/5.1"
#endif

namespace lua {

namespace {

using Finder = LuaState::Finder;

// package.loaders entry: upvalue 1 is the Finder. -1 with the error message pushed.
int SearchHostWork(lua_State* L) {
    auto* finder = static_cast<Finder*>(lua_touserdata(L, lua_upvalueindex(1)));
    std::string name = luaL_checkstring(L, 1);
    std::optional<std::pair<std::string, std::string>> found;
    try {
        // A C++ exception must not travel through Lua's C frames, so a std::exception becomes a
        // message here and SearchHost raises it as a Lua error.
        found = (*finder)(name);
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        return -1;
    }
    if (!found) {
        // A string in place of a loader tells require to try the next searcher; require joins
        // these strings into its final error.
        lua_pushfstring(L, "\n\tno script '%s' in the bundles", name.c_str());
        return 1;
    }
    // The "@" marks the chunk name as a file name, so messages and tracebacks show it as a source
    // location.
    if (luaL_loadbuffer(L, found->first.data(), found->first.size(),
                        ("@" + found->second).c_str()) != 0)
        return -1;
    return 1;
}

int SearchHost(lua_State* L) {
    int n = SearchHostWork(L);
    // Raised here, with no C++ object alive in this frame.
    return n < 0 ? lua_error(L) : n;
}

} // namespace

LuaState::LuaState() {
    L_ = luaL_newstate();
    if (!L_) throw std::bad_alloc();
    token_ = std::make_shared<StateToken>();
    token_->L = L_;
    // The registry stores a plain address, so the shared_ptr it points at gets a heap slot that
    // stays put until the state is closed.
    tokenSlot_ = new std::shared_ptr<StateToken>(token_);
    SetToken(L_, tokenSlot_);
    luaL_openlibs(L_);
}

LuaState::~LuaState() {
    Close();
}

void LuaState::Close() {
    if (!L_) return;
    // References die first: a destructor that runs during lua_close must not reach the state.
    token_->L = nullptr;
    State* L = L_;
    // Cleared before lua_close, so a finalizer that comes back to this object finds it closed. The
    // token slot is deleted only afterwards, because finalizers can still look it up through the
    // registry.
    L_ = nullptr;
    lua_close(L);
    delete tokenSlot_;
    tokenSlot_ = nullptr;
    token_.reset();
}

// On success NRESULTS results stay on the stack for the caller; on failure the stack is cut back
// to its old top.
void LuaState::DoBuffer(std::string_view bytes, const std::string& chunkName, int nresults) {
    if (!L_) throw LuaException("the Lua state is closed");
    int top = lua_gettop(L_);
    if (luaL_loadbuffer(L_, bytes.data(), bytes.size(), ("@" + chunkName).c_str()) != 0) {
        std::string msg = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "syntax error";
        lua_settop(L_, top);
        throw LuaException(msg);
    }
    if (auto error = ProtectedCall(L_, 0, nresults)) {
        lua_settop(L_, top);
        throw LuaException(*error);
    }
}

void LuaState::DoString(std::string_view code, const std::string& chunkName) {
    DoBuffer(code, chunkName, 0);
}

void LuaState::PushLoaded() {
    lua_getfield(L_, LUA_REGISTRYINDEX, "_LOADED");
}

void LuaState::OpenLibrary(const std::string& name, Opener opener, bool global) {
    int top = lua_gettop(L_);
    lua_pushcfunction(L_, opener);
    lua_pushstring(L_, name.c_str());
    if (auto error = ProtectedCall(L_, 1, 1)) {
        lua_settop(L_, top);
        throw LuaException("opening " + name + ": " + *error);
    }
    // With the result entered under its name in the loaded table, a later require returns it
    // without running the opener again.
    PushLoaded();
    lua_pushvalue(L_, -2);
    lua_setfield(L_, -2, name.c_str());
    lua_pop(L_, 1);
    // A dotted name such as "a.b" gets no global, since it would become a single key containing a
    // dot.
    if (global && name.find('.') == std::string::npos) {
        lua_pushvalue(L_, -1);
        lua_setglobal(L_, name.c_str());
    }
    lua_settop(L_, top);
}

// Only registers the opener; it runs when a script first requires NAME.
void LuaState::Preload(const std::string& name, Opener opener) {
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "preload");
    lua_pushcfunction(L_, opener);
    lua_setfield(L_, -2, name.c_str());
    lua_pop(L_, 2);
}

void LuaState::AddSearchPath(const std::string& dir) {
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "path");
    // The new directory is searched first: adding "/x" to "./?.lua" gives "/x/?.lua;./?.lua".
    std::string path = dir + "/?.lua;" + (lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "");
    lua_pop(L_, 1);
    lua_pushstring(L_, path.c_str());
    lua_setfield(L_, -2, "path");
    lua_pop(L_, 1);
}

void LuaState::AddSearcher(Finder finder) {
    finder_ = std::make_unique<Finder>(std::move(finder));
    lua_getglobal(L_, "package");
    lua_getfield(L_, -1, "loaders");
    // After the preload searcher, before the file searchers.
    int n = int(lua_objlen(L_, -1));
    // Runs downward so that no entry is overwritten before it has moved: with n = 4, slots 4, 3
    // and 2 go to 5, 4 and 3, which frees slot 2.
    for (int i = n; i >= 2; --i) {
        lua_rawgeti(L_, -1, i);
        lua_rawseti(L_, -2, i + 1);
    }
    lua_pushlightuserdata(L_, finder_.get());
    lua_pushcclosure(L_, SearchHost, 1);
    lua_rawseti(L_, -2, 2);
    lua_pop(L_, 2);
}

void LuaState::SetGlobalString(const std::string& name, std::string_view value) {
    lua_pushlstring(L_, value.data(), value.size());
    lua_setglobal(L_, name.c_str());
}

std::optional<std::string> LuaState::GetGlobalString(const std::string& name) {
    lua_getglobal(L_, name.c_str());
    std::optional<std::string> v;
    // A number counts as missing, although lua_tolstring would convert it.
    if (lua_type(L_, -1) == LUA_TSTRING) {
        size_t n = 0;
        const char* s = lua_tolstring(L_, -1, &n);
        v = std::string(s, n);
    }
    lua_pop(L_, 1);
    return v;
}

// Leaves exactly one value on the stack. For "Looper.Update" the globals table is replaced by
// Looper and that by its Update field; a step through anything but a table ends in nil.
void LuaState::PushPath(const std::string& fullPath) {
    lua_pushvalue(L_, LUA_GLOBALSINDEX);
    size_t start = 0;
    for (;;) {
        size_t dot = fullPath.find('.', start);
        std::string part =
            fullPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!lua_istable(L_, -1)) {
            lua_pop(L_, 1);
            lua_pushnil(L_);
            return;
        }
        lua_getfield(L_, -1, part.c_str());
        lua_remove(L_, -2);
        if (dot == std::string::npos) return;
        start = dot + 1;
    }
}

LuaTable LuaState::GetTable(const std::string& fullPath, bool logMiss) {
    if (!L_) return {};
    PushPath(fullPath);
    LuaTable t;
    if (lua_istable(L_, -1))
        t = LuaTable(L_, -1);
    else if (logMiss)
        engine::Debug::LogError("Lua table " + fullPath + " not exists");
    lua_pop(L_, 1);
    return t;
}

LuaFunction LuaState::GetFunction(const std::string& fullPath, bool logMiss) {
    if (!L_) return {};
    PushPath(fullPath);
    LuaFunction f;
    if (lua_isfunction(L_, -1))
        f = LuaFunction(L_, -1);
    else if (logMiss)
        engine::Debug::LogError("Lua function " + fullPath + " not exists");
    lua_pop(L_, 1);
    return f;
}

void LuaState::CollectGarbage() {
    if (L_) lua_gc(L_, LUA_GCCOLLECT, 0);
}

size_t LuaState::MemoryInUse() const {
    if (!L_) return 0;
    // GCCOUNT is in kilobytes and GCCOUNTB is the remainder in bytes: 3 and 512 give 3584.
    return size_t(lua_gc(L_, LUA_GCCOUNT, 0)) * 1024 + size_t(lua_gc(L_, LUA_GCCOUNTB, 0));
}

// Returns null, with the reason logged, when the library or the symbol cannot be found, so test
// the result before using it.
Opener SystemOpener(const std::string& file, const std::string& symbol) {
    std::string path = std::string(TUOLUO_LUA51_CMOD_DIR) + "/" + file;
    // Kept loaded for the life of the process: a state may still hold its functions.
    void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = ::dlerror();
        engine::Debug::LogError("Lua library " + path + " not loaded: " + (why ? why : "?"));
        return nullptr;
    }
    auto opener = reinterpret_cast<Opener>(::dlsym(lib, symbol.c_str()));
    if (!opener) engine::Debug::LogError("Lua library " + path + " has no " + symbol);
    return opener;
}

std::string SystemScriptDir() {
    return TUOLUO_LUA51_LMOD_DIR;
}

} // namespace lua
