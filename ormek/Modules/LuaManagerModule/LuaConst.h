#pragma once
// Class-level settings of the script host.
#include <string>

namespace ormek {

class LuaConst {
public:
    // Platform folder name.
    static inline std::string osDir = "Android";
    // Folder of downloaded Lua resources: "{persistent data}/{osDir}/Lua" unless set.
    static std::string luaResDir();
    static void SetLuaResDir(std::string dir) { luaResDir_ = std::move(dir); }
    // Folder of the remote debugger's scripts: luaResDir() + "/mobdebug/" unless set.
    static std::string zbsDir();
    static void SetZbsDir(std::string dir) { zbsDir_ = std::move(dir); }
    static inline bool openLuaSocket = false;
    static inline bool openLuaDebugger = false;
    // For tests: the defaults again.
    static void Reset();

private:
    static inline std::string luaResDir_;
    static inline std::string zbsDir_;
};

// Where the binding layer's own scripts lie during development (inside the host's script
// folder below the app's data folder); nothing reads it while the program runs.
class LuaConfig {
public:
    static std::string ukuaDir();
};

} // namespace ormek
