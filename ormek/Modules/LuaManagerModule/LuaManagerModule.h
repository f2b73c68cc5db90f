#pragma once
// The script host: one Lua state (LuaJIT) with the script libraries open, the framework's
// classes bound, the scripts of modules read from their bundles, and modules written in Lua
// (LuaModelControlBase) driven through the module lifecycle. Used on the main thread only.
//
//   created -> Load (libraries, bindings) -> Start (prelude, driver, "Main") -> Close
//
// A Lua error inside a script module's table function is logged with its traceback and never
// ends the game; DoFile(modelName, FileName) logs it and throws lua::LuaException to its caller
// (a Lua error again when the caller is a script).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "ormek/ManagerContorBase.h"
#include "sdk/lua/LuaRef.h"
#include "sdk/lua/LuaState.h"

namespace lua {
class LuaLooper;
}

namespace ormek {

class LuaManagerFileComp;
class LuaModelControlBaseAny;
template <class T> class LuaModelControlBase;

class LuaManagerModule : public ManagerContorBase<LuaManagerModule> {
public:
    LuaManagerModule();
    ~LuaManagerModule() override;

    using ManagerContorBase<LuaManagerModule>::Load;
    void Load(const Args& agrs) override;
    void Start(const Args& agr) override;
    // Closes the script modules (releasing every Lua reference they hold), the driver, then
    // the state, then the framework close.
    void Close() override;

    void DoFile(const std::string& fileName);
    void DoFile(const std::string& modelName, const std::string& FileName);
    lua::LuaTable GetTable(const std::string& fullPath);
    lua::LuaFunction GetFunction(const std::string& fullPath);
    // The same without the miss logged, for optional table functions.
    lua::LuaFunction FindFunction(const std::string& fullPath);

    void StartLuaModule(const std::string& moduleName, lua::LuaFunction BackCall, Args obj);
    void StartLuaUpDataModule(const std::string& moduleName, lua::LuaFunction BackCall, Args obj);
    void StartCsModule(const std::string& nameSpace, const std::string& moduleName,
                       lua::LuaFunction BackCall, Args obj);
    void CloseModule(const std::string& modelName);

    std::string FindFile(const std::string& modelFileName);
    std::optional<std::string> ReadFile(const std::string& modelFileName);
    std::optional<std::string> ReadProtoFile(const std::string& modelFileName);

    void OpenLibs();
    void OpenLuaSocket();
    void OpenZbsDebugger(const std::string& ip);
    void OpenCJson();
    static int LuaOpen_Socket_Core(lua_State* L);
    static int LuaOpen_Mime_Core(lua_State* L);

    // Runs the Lua file at PATH (a file of the machine, for the command line) once the host has
    // started; false while it has not. A Lua error is logged; os.exit only ends the chunk.
    static bool RunFileIfStarted(const std::string& path);

    // True between the end of Start's framework start and Close.
    bool IsStarted() const { return started_; }
    lua::LuaState* GetLuaState() const { return lua.get(); }
    // Script modules register here so the host can close them before its state.
    void AddScriptModule(const std::shared_ptr<ModelBase>& module);

protected:
    std::unique_ptr<lua::LuaState> lua;

private:
    std::shared_ptr<LuaManagerFileComp> FileComp;
    std::vector<std::weak_ptr<ModelBase>> scriptModules_;
    engine::Ref<lua::LuaLooper> looper_;
    bool started_ = false;
    bool bound_ = false;
};

} // namespace ormek
