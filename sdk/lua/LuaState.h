#pragma once
// One Lua state (LuaJIT) with the operations a host needs: libraries opened by their openers,
// chunks run under a chunk name, a searcher that finds `require`d scripts through the host,
// globals set as values, and look-ups of tables and functions by dotted path.
//
// The state is used on the main thread only. Closing it first empties every LuaRef to it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/lua/LuaRef.h"
#include "sdk/lua/LuaStack.h"

namespace lua {

// A C library's opener (luaopen_*): pushes the library and returns 1.
using Opener = int (*)(State*);

class LuaState {
public:
    // A new state with the standard libraries open.
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    State* L() const { return L_; }
    bool IsOpen() const { return L_ != nullptr; }
    // Releases the state; references read as empty from then on. Idempotent.
    void Close();

    // Runs CODE as a chunk named CHUNKNAME. A Lua error (syntax or run time) is thrown as a
    // LuaException holding the message and the traceback.
    void DoString(std::string_view code, const std::string& chunkName);
    // Runs the chunk and keeps its NRESULTS results on the stack.
    void DoBuffer(std::string_view bytes, const std::string& chunkName, int nresults = 0);

    // Calls OPENER and stores its library as package.loaded[NAME] (and, for a plain name, as the
    // global NAME), so `require(NAME)` returns it without searching.
    void OpenLibrary(const std::string& name, Opener opener, bool global = true);
    // Registers OPENER under package.preload[NAME]: the library opens on first `require`.
    void Preload(const std::string& name, Opener opener);
    // Adds DIR/?.lua in front of package.path.
    void AddSearchPath(const std::string& dir);
    // A searcher for `require`: given the module name, the chunk's text and chunk name, or none.
    using Finder =
        std::function<std::optional<std::pair<std::string, std::string>>(const std::string& name)>;
    void AddSearcher(Finder finder);

    // Sets the global NAME to a string value.
    void SetGlobalString(const std::string& name, std::string_view value);
    std::optional<std::string> GetGlobalString(const std::string& name);

    // A table or function by dotted path ("Module.Fn"); a miss is logged and gives an empty
    // reference.
    LuaTable GetTable(const std::string& fullPath, bool logMiss = true);
    LuaFunction GetFunction(const std::string& fullPath, bool logMiss = true);
    // The registry's "_LOADED" table (package.loaded) on the stack.
    void PushLoaded();

    // Garbage collection: a full cycle, and the memory in use in bytes.
    void CollectGarbage();
    size_t MemoryInUse() const;

private:
    // The value at FULLPATH on the stack (nil when a part is missing).
    void PushPath(const std::string& fullPath);

    State* L_ = nullptr;
    std::shared_ptr<StateToken> token_;
    std::shared_ptr<StateToken>* tokenSlot_ = nullptr;
    std::unique_ptr<Finder> finder_;
};

// The opener named SYMBOL in Debian's Lua 5.1 C module FILE (relative to the system's Lua 5.1
// module folder, for example "socket/core.so"), or nullptr with the error logged.
Opener SystemOpener(const std::string& file, const std::string& symbol);
// The folder of the system's Lua 5.1 script modules (socket.lua, re.lua).
std::string SystemScriptDir();

} // namespace lua
