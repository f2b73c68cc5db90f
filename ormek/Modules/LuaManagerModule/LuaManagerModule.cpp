/*
 * Hosts the Lua state and drives it through the module lifecycle. Load opens the native libraries,
 * binds the framework classes and teaches require to find module scripts; Start runs the prelude,
 * attaches the per-frame driver and then runs "Main". Script modules are built and registered with
 * the manager through StartScript, and Close takes them down before the state they refer to. The
 * started_ flag gates the two-argument DoFile and RunFileIfStarted, so both work only between
 * Start and Close.
 */
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/LuaManagerModule/LuaArgs.h"
#include "ormek/Modules/LuaManagerModule/LuaBinder.h"
#include "ormek/Modules/LuaManagerModule/LuaConst.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerFileComp.h"
#include "ormek/Modules/LuaManagerModule/LuaModelControlBase.h"
#include "sdk/lua/LuaError.h"
#include "sdk/lua/LuaLooper.h"
#include "sdk/lua/libs/LuaLibs.h"

namespace ormek {

namespace {

// Path-like join of a chunk name: "Model/File".
std::string ChunkName(const std::string& model, const std::string& file) {
    return model + "/" + file;
}

// Resolves the library at call time and throws a C++ exception when it is absent, so Lua must
// reach it through Guarded.
int ForwardOpener(lua_State* L, const char* file, const char* symbol) {
    static_cast<void>(L);
    lua::Opener opener = lua::SystemOpener(file, symbol);
    if (!opener) throw lua::LuaError(std::string("no Lua library ") + file);
    return opener(L);
}

// Wraps an opener that may throw (a missing system library) for the preload table.
template <int (*F)(lua_State*)> int Guarded(lua_State* L) {
    // A negative count marks failure, since an opener that succeeds returns how many results it
    // pushed.
    int n = -1;
    {
        std::string error;
        try {
            n = F(L);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // The message is copied to the Lua stack while the string is alive. The inner block then
        // destroys the string and ends the catch before RaiseTop, because a Lua error may leave
        // the function without running destructors.
        if (n < 0) lua::PushString(L, error);
    }
    if (n < 0) lua::RaiseTop(L);
    return n;
}

} // namespace

LuaManagerModule::LuaManagerModule() {
    lua = std::make_unique<lua::LuaState>();
    FileComp = AddComp<LuaManagerFileComp>({});
}

LuaManagerModule::~LuaManagerModule() {
    // A host that was closed explicitly has no open state left, so its Close is not repeated here.
    if (lua && lua->IsOpen()) Close();
}

void LuaManagerModule::Load(const Args& agrs) {
    // LuaJIT keeps no garbage-collection log: nothing to switch off.
    OpenLibs();
    // Drops whatever the library openers left behind, so binding starts on an empty stack.
    lua::SetTop(lua->L(), 0);
    // When binding fails, neither the require searcher nor the framework's own Load is reached.
    if (!LuaBinder::Bind(lua->L())) {
        engine::Debug::LogError("Please generate LuaBinder files first!");
        return;
    }
    bound_ = true;
    // `require` finds scripts of modules in their bundles: "Module/path" or "Module.path".
    lua->AddSearcher(
        [](const std::string& name) -> std::optional<std::pair<std::string, std::string>> {
            std::string path = name;
            // Only a name without a slash has its first dot taken as the module separator:
            // "Shop.ui.Main" becomes "Shop/ui.Main". A plain name such as "Shop" has no module
            // part and is left to the other searchers.
            if (path.find('/') == std::string::npos) {
                size_t dot = path.find('.');
                if (dot == std::string::npos) return std::nullopt;
                path[dot] = '/';
            }
            size_t slash = path.find('/');
            // Dots after the module become folders, so "Shop/ui.Main" ends as "Shop/ui/Main" and
            // is read as module "Shop", path "ui/Main".
            for (size_t i = slash + 1; i < path.size(); ++i)
                if (path[i] == '.') path[i] = '/';
            auto bytes =
                LuaManagerFileComp::Read(path.substr(0, slash), "Lua", path.substr(slash + 1));
            if (!bytes) return std::nullopt;
            return std::make_pair(*bytes, path);
        });
    ManagerContorBase<LuaManagerModule>::Load(agrs);
}

void LuaManagerModule::OpenLibs() {
    lua->AddSearchPath(lua::SystemScriptDir());
    lua->OpenLibrary("pb", lua::OpenPb);
    lua->OpenLibrary("pb.io", lua::OpenPbIo);
    lua->OpenLibrary("pb.conv", lua::OpenPbConv);
    lua->OpenLibrary("pb.buffer", lua::OpenPbBuffer);
    lua->OpenLibrary("pb.slice", lua::OpenPbSlice);
    lua->OpenLibrary("struct", lua::OpenStruct);
    // Optional: without the system library the host still loads, and a script learns of it only
    // when it requires lpeg.
    if (auto lpeg = lua::SystemOpener("lpeg.so", "luaopen_lpeg")) lua->OpenLibrary("lpeg", lpeg);
    if (LuaConst::openLuaSocket) OpenLuaSocket();
    if (LuaConst::openLuaDebugger) OpenZbsDebugger("localhost");
    OpenCJson();
}

int LuaManagerModule::LuaOpen_Socket_Core(lua_State* L) {
    return ForwardOpener(L, "socket/core.so", "luaopen_socket_core");
}

int LuaManagerModule::LuaOpen_Mime_Core(lua_State* L) {
    return ForwardOpener(L, "mime/core.so", "luaopen_mime_core");
}

void LuaManagerModule::OpenLuaSocket() {
    // Recording this keeps OpenZbsDebugger from registering the socket libraries a second time.
    LuaConst::openLuaSocket = true;
    // Preloading only registers the openers. A missing socket library therefore surfaces as a Lua
    // error at the first require, not while the host loads.
    lua->Preload("socket.core", Guarded<&LuaManagerModule::LuaOpen_Socket_Core>);
    lua->Preload("mime.core", Guarded<&LuaManagerModule::LuaOpen_Mime_Core>);
}

void LuaManagerModule::OpenZbsDebugger(const std::string& ip) {
    std::error_code ec;
    // The error_code overload makes an unreadable path count as "not a directory" instead of
    // throwing.
    if (!std::filesystem::is_directory(LuaConst::zbsDir(), ec)) {
        engine::Debug::LogWarning("ZeroBraneStudio not install or LuaConst.zbsDir not right");
        return;
    }
    if (!LuaConst::openLuaSocket) OpenLuaSocket();
    if (!LuaConst::zbsDir().empty()) lua->AddSearchPath(LuaConst::zbsDir());
    // A value, never Lua source: an address cannot inject code.
    lua->SetGlobalString("DebugServerIp", ip);
}

void LuaManagerModule::OpenCJson() {
    // Both variants live in the same library under different symbols, and each is opened only if
    // its own symbol was found.
    auto cjson = lua::SystemOpener("cjson.so", "luaopen_cjson");
    auto safe = lua::SystemOpener("cjson.so", "luaopen_cjson_safe");
    if (cjson) lua->OpenLibrary("cjson", cjson, false);
    if (safe) lua->OpenLibrary("cjson.safe", safe, false);
}

void LuaManagerModule::Start(const Args& agr) {
    // Runs before the driver and the framework start. A Lua error in it is logged by DoFile and
    // Start carries on.
    DoFile("Prelude");
    auto* root = Manager_ManagerModel::Instance();
    if (root && root->gameObject()) {
        // An existing driver on the root object is reused, so a second one is not added beside it.
        auto* looper = root->gameObject()->GetComponent<lua::LuaLooper>();
        if (!looper) looper = root->gameObject()->AddComponent<lua::LuaLooper>();
        // The driver gets a bare pointer while this module keeps ownership, which is why Close
        // releases the driver before closing the state.
        looper->SetState(lua.get());
        looper_ = looper;
    }
    ManagerContorBase<LuaManagerModule>::Start(agr);
    // Must be set before "Main" runs, because "Main" may load module files and the two-argument
    // DoFile refuses until then.
    started_ = true;
    DoFile("Main");
}

void LuaManagerModule::Close() {
    // Script modules first: their .Close runs while the state is open, then their references go.
    auto modules = std::move(scriptModules_);
    scriptModules_.clear();
    auto* root = Manager_ManagerModel::Instance();
    for (auto& weak : modules) {
        // The locked pointer keeps the module alive after the manager drops it, so ReleaseLua
        // below still has an object to work on.
        auto module = weak.lock();
        if (!module) continue;
        if (module->State != ModelBaseState::Close) {
            // The manager closes the module only if it holds this very object under that name; a
            // different module registered under the same name must not be closed in its place.
            if (root && root->Modules.count(module->ModuleName) &&
                root->Modules[module->ModuleName].get() == module.get())
                root->CloseModuleForName(module->ModuleName);
            else
                module->Close();
        }
        // Done even for modules that were already closed, since their Lua references have to go
        // before the state does.
        if (auto* script = dynamic_cast<LuaModelControlBase<>*>(module.get())) script->ReleaseLua();
    }
    if (auto* looper = looper_.get()) looper->Release();
    looper_ = nullptr;
    started_ = false;
    if (lua) lua->Close();
    ManagerContorBase<LuaManagerModule>::Close();
}

// True means the request was consumed, even if the file was missing or its script failed; false
// tells the caller that it may try again later.
bool LuaManagerModule::RunFileIfStarted(const std::string& path) {
    auto* host = InstanceOrNull();
    if (!host || !host->started_ || !host->lua || !host->lua->IsOpen()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        engine::Debug::LogError("Lua file not found: " + path);
        return true;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        host->lua->DoBuffer(text, path);
    } catch (const lua::LuaException& e) {
        // An os.exit call arrives as an exception known only by its message text, so changing that
        // text would make a normal exit show up as an error.
        if (std::string(e.what()).find("os.exit(") == std::string::npos)
            engine::Debug::LogException(e.what());
    }
    return true;
}

void LuaManagerModule::AddScriptModule(const std::shared_ptr<ModelBase>& module) {
    // Held weakly: registering does not prolong a module's life, and Close skips entries that have
    // expired.
    scriptModules_.push_back(module);
}

// Reads from the host's own module and has no started_ check, since "Prelude" runs before that
// flag is set. Errors end here and are not passed on.
void LuaManagerModule::DoFile(const std::string& fileName) {
    auto bytes =
        FileComp ? FileComp->ReadFile(ChunkName("LuaManagerModule", fileName)) : std::nullopt;
    if (!bytes) {
        engine::Debug::LogError("DoFile lua :" + fileName + " 错误");
        return;
    }
    try {
        lua->DoBuffer(*bytes, ChunkName("LuaManagerModule", fileName));
    } catch (const lua::LuaException& e) {
        engine::Debug::LogException(e.what());
    }
}

void LuaManagerModule::DoFile(const std::string& modelName, const std::string& FileName) {
    std::string path = ChunkName(modelName, FileName);
    if (!started_) {
        engine::Debug::LogError("LuaManagerModelControl No Start:" + path);
        return;
    }
    auto bytes = LuaManagerFileComp::Read(modelName, "Lua", FileName);
    // A missing file returns quietly, so the caller sees an exception only for a script that
    // failed.
    if (!bytes) return;
    try {
        lua->DoBuffer(*bytes, path);
    } catch (const lua::LuaException& e) {
        engine::Debug::LogException(e.what());
        // Rethrown so that the caller can give up; StartScript relies on this to drop a module
        // whose script failed.
        throw;
    }
}

lua::LuaTable LuaManagerModule::GetTable(const std::string& fullPath) {
    return lua ? lua->GetTable(fullPath) : lua::LuaTable();
}

lua::LuaFunction LuaManagerModule::GetFunction(const std::string& fullPath) {
    return lua ? lua->GetFunction(fullPath) : lua::LuaFunction();
}

lua::LuaFunction LuaManagerModule::FindFunction(const std::string& fullPath) {
    return lua ? lua->GetFunction(fullPath, false) : lua::LuaFunction();
}

namespace {

ModelLoadBackCall LuaBackCall(lua::LuaFunction BackCall) {
    // An unset Lua function becomes an empty callback rather than a wrapper that would call
    // nothing.
    if (!BackCall) return {};
    return [BackCall](ManagerContorBase<>* started) { BackCall.Call(started); };
}

template <class M>
void StartScript(LuaManagerModule& host, const std::string& moduleName, lua::LuaFunction BackCall,
                 Args obj) {
    auto* root = Manager_ManagerModel::Instance();
    // Names are unique in the manager. A duplicate is refused with a warning, and BackCall is not
    // called.
    if (root->Modules.count(moduleName)) {
        engine::Debug::LogWarning("This Model Already Load:" + moduleName);
        return;
    }
    static_cast<void>(host);
    auto module = std::make_shared<M>(moduleName);
    try {
        // Runs before the manager hears of the module, so a failure here leaves nothing registered
        // and the new object is simply released.
        module->Construct();
    } catch (const lua::LuaException&) {
        return; // logged by DoFile; a module whose "Main" failed does not start
    }
    root->StartModuleObj(moduleName, module, LuaBackCall(std::move(BackCall)), std::move(obj));
}

} // namespace

void LuaManagerModule::StartLuaModule(const std::string& moduleName, lua::LuaFunction BackCall,
                                      Args obj) {
    // Differs from StartLuaUpDataModule only in the control class that wraps the script; checks
    // and registration are shared.
    StartScript<LuaModelControlBase<>>(*this, moduleName, std::move(BackCall), std::move(obj));
}

void LuaManagerModule::StartLuaUpDataModule(const std::string& moduleName,
                                            lua::LuaFunction BackCall, Args obj) {
    StartScript<LuaUpdataModelControl>(*this, moduleName, std::move(BackCall), std::move(obj));
}

void LuaManagerModule::StartCsModule(const std::string& nameSpace, const std::string& moduleName,
                                     lua::LuaFunction BackCall, Args obj) {
    // The manager creates this module from its names, so StartScript's duplicate check and
    // Construct step are not involved.
    Manager_ManagerModel::Instance()->StartModuleForName(
        nameSpace, moduleName, LuaBackCall(std::move(BackCall)), std::move(obj));
}

void LuaManagerModule::CloseModule(const std::string& modelName) {
    Manager_ManagerModel::Instance()->CloseModuleForName(modelName);
}

std::string LuaManagerModule::FindFile(const std::string& modelFileName) {
    return LuaManagerFileComp::FindFile(modelFileName);
}

std::optional<std::string> LuaManagerModule::ReadFile(const std::string& modelFileName) {
    return FileComp ? FileComp->ReadFile(modelFileName) : std::nullopt;
}

std::optional<std::string> LuaManagerModule::ReadProtoFile(const std::string& modelFileName) {
    return FileComp ? FileComp->ReadProtoFile(modelFileName) : std::nullopt;
}

} // namespace ormek
