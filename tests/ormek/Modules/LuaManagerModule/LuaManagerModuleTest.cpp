/*
 * Exercises the Lua script host from start to close: finding and running scripts, the lifecycle of
 * script modules, error reports, the debugger switch and handlers that outlive the host. The tests
 * that need a host build their own LuaHost, add scripts to it, start it and then run Lua chunks.
 * Results come back through Lua globals read with Eval or through the captured log. Scripts and
 * LuaConst settings have to be in place before Start, which writes the resource folder and
 * launches the modules. Loading takes frames, so the tests tick the engine before they look at a
 * module's state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/GameObject.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerFileComp.h"
#include "ormek/Modules/LuaManagerModule/LuaModelControlBase.h"
#include "ormek/ui/UGUIEventListener.h"
#include "sdk/lua/LuaError.h"
#include "tests/ormek/Modules/LuaManagerModule/LuaHostFixture.h"

using engine::LogLevel;
using ormektest::LuaHost;

namespace {

// A script module whose table records its calls in the global list Calls.
std::string RecordingModule(const std::string& name, const std::string& loadEnd = "true") {
    // The list is created only if absent, so several recording modules can share it. LOADEND is
    // pasted in as a Lua expression and is what .LoadEnd returns. Update only counts in Updates;
    // one entry per frame would make the content of Calls depend on how many frames ran.
    return "Calls = Calls or {}\n" + name + " = {}\n" +
           "local function rec(s) Calls[#Calls + 1] = s end\n" + "function " + name +
           ".New(m) rec('New:' .. m.ModuleName) end\n" + "function " + name +
           ".Load(a, b) rec('Load:' .. tostring(a) .. ',' .. tostring(b)) end\n" + "function " +
           name + ".LoadEnd() rec('LoadEnd') return " + loadEnd + " end\n" + "function " + name +
           ".Start(a) rec('Start:' .. tostring(a)) end\n" + "function " + name +
           ".Update(dt) Updates = (Updates or 0) + 1 end\n" + "function " + name +
           ".Close() rec('Close') end\n";
}

} // namespace

// The part before the first slash is the module. "lua" goes in right after it, the rest follows in
// lower case and ".lua" is appended, so Mod/dir/file becomes mod/lua/dir/file.lua.
TEST(LuaManagerModule, FindFileGivesTheLowerCaseScriptPath) {
    EXPECT_EQ(ormek::LuaManagerFileComp::FindFile("Login/View/Panel"), "login/lua/view/panel.lua");
    EXPECT_EQ(ormek::LuaManagerFileComp::FindFile("Mod/dir/file"), "mod/lua/dir/file.lua");
}

TEST(LuaManagerModule, StartsRunningPreludeAndMainWithLibrariesOpen) {
    LuaHost h;
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Log, "LuaManagerModule Main"));
    EXPECT_EQ(h.Eval("type(Looper.Update)"), "function");
    for (const char* lib : {"pb", "pb.io", "pb.conv", "pb.buffer", "pb.slice", "struct", "lpeg",
                            "cjson", "cjson.safe"})
        EXPECT_NE(h.Eval("package.loaded['" + std::string(lib) + "']"), "nil") << lib;
    // The safe variant comes from the loaded table, not from a file search.
    EXPECT_EQ(h.Eval("require('cjson.safe') == package.loaded['cjson.safe']"), "true");
    // The two variants are separate tables; if one name resolved to the other, the error behaviour
    // checked next would be that of the wrong variant.
    EXPECT_EQ(h.Eval("require('cjson.safe') ~= require('cjson')"), "true");
    // The safe variant returns the message as a second result where the plain one raises, hence
    // the select.
    EXPECT_EQ(h.Eval("select(2, require('cjson.safe').decode('{bad'))"),
              "Expected object key string but found invalid token at character 2");
}

// Started without the host's own scripts, the host still reaches its Start state; each of the two
// missing files leaves an error line.
TEST(LuaManagerModule, MissingHostScriptIsReported) {
    LuaHost h;
    ASSERT_TRUE(h.Start(false));
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "DoFile lua :Prelude 错误"));
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "DoFile lua :Main 错误"));
}

TEST(LuaManagerModule, ScriptModuleFollowsTheLifecycleWithArguments) {
    LuaHost h;
    h.Script("Shop", "Main", RecordingModule("Shop"));
    ASSERT_TRUE(h.Start());
    // The table of arguments is unpacked for the module's functions: .Load records both 7 and 'x',
    // while the recording .Start declares one parameter and so shows only 7.
    h.Run("LuaManager:StartLuaUpDataModule('Shop', function(m) Back = m.ModuleName end, {7, 'x'})");
    ASSERT_TRUE(h.t.RunUntil([&] { return h.Eval("Back") == "Shop"; }, 2));
    h.t.RunFrames(2);
    // LoadEnd appears twice because readiness is asked once before .Load and once again after it.
    EXPECT_EQ(h.Eval("table.concat(Calls, ' ')"), "New:Shop LoadEnd Load:7,x LoadEnd Start:7");
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Log, "Lua Start:Shop"));
    // This way of starting also drives the module's .Update from the frames.
    EXPECT_NE(h.Eval("Updates"), "nil");

    // Closing the host closes the module first (its .Close runs in an open state).
    ormek::Manager_ManagerModel::Instance()->CloseModuleForName("LuaManagerModule");
    EXPECT_FALSE(h.host->GetLuaState()->IsOpen());
    EXPECT_EQ(ormek::Manager_ManagerModel::Instance()->Modules.count("Shop"), 0u);
    h.t.RunFrames(3); // the closed module's update reference is gone: nothing runs
}

// Without .LoadEnd the module does not count as loaded, so ten frames pass with neither the
// callback nor .Start being run.
TEST(LuaManagerModule, ModuleWithoutLoadEndNeverFinishesLoading) {
    LuaHost h;
    h.Script("Idle", "Main", "Idle = {} function Idle.Start() Started = true end");
    ASSERT_TRUE(h.Start());
    h.Run("LuaManager:StartLuaModule('Idle', function() Back = true end)");
    h.t.RunFrames(10);
    EXPECT_EQ(h.Eval("Back"), "nil");
    EXPECT_EQ(h.Eval("Started"), "nil");
}

TEST(LuaManagerModule, ReadinessIsAskedAgainAfterLoad) {
    // .LoadEnd turns true only inside .Load; the components had all ended before .Load ran.
    LuaHost h;
    h.Script("Late", "Main",
             "Late = {} local ready = false\n"
             "function Late.Load() ready = true end\n"
             "function Late.LoadEnd() return ready end\n"
             "function Late.Start() Started = true end");
    ASSERT_TRUE(h.Start());
    // The callback may be nil; .Start still runs.
    h.Run("LuaManager:StartLuaModule('Late', nil)");
    EXPECT_TRUE(h.t.RunUntil([&] { return h.Eval("Started") == "true"; }, 1));
}

// The second start neither creates a module nor runs its own callback, so Backs stays at 1 and the
// recorded calls are not repeated.
TEST(LuaManagerModule, StartingAKeptNameTwiceOnlyWarns) {
    LuaHost h;
    h.Script("Twice", "Main", RecordingModule("Twice"));
    ASSERT_TRUE(h.Start());
    h.Run("Backs = 0 LuaManager:StartLuaModule('Twice', function() Backs = Backs + 1 end)");
    h.t.RunFrames(2);
    h.Run("LuaManager:StartLuaModule('Twice', function() Backs = Backs + 1 end)");
    h.t.RunFrames(2);
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Warning, "This Model Already Load:Twice"));
    EXPECT_EQ(h.Eval("Backs"), "1");
    EXPECT_EQ(h.Eval("#Calls"), "5"); // New, LoadEnd, Load, LoadEnd, Start: once
}

TEST(LuaManagerModule, ModuleScriptBeforeTheHostStartedIsRefused) {
    LuaHost h;
    h.Script("Early", "Main", "EarlyRan = true");
    h.res.Write();
    using ormek::Manager_ManagerModel;
    // The modules are started by hand because the fixture's Start waits until the host is running.
    // Here the wait ends as soon as the host object exists, so DoFile reaches it while it is still
    // starting.
    auto* root = Manager_ManagerModel::Instance();
    root->StartModule<ormek::ResourceModule>(
        [&](ormek::ResourceModule*) { h.host = root->StartModule<ormek::LuaManagerModule>(); },
        {std::shared_ptr<ormek::ILoadViewComp>()});
    ASSERT_TRUE(h.t.RunUntil([&] { return h.host != nullptr; }, 2));
    h.host->DoFile("Early", "Main");
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "LuaManagerModelControl No Start:Early/Main"));
}

TEST(LuaManagerModule, LuaErrorsOfModuleScriptsAreLoggedAndRaised) {
    LuaHost h;
    h.Script("Broken", "Main", "error('boom in main')");
    h.Script("Faulty", "Main",
             "Faulty = {} function Faulty.LoadEnd() return true end\n"
             "function Faulty.Start() error('boom in start') end");
    ASSERT_TRUE(h.Start());
    // A C++ caller gets the exception, and the log gets the message with its traceback as well.
    EXPECT_THROW(h.host->DoFile("Broken", "Main"), lua::LuaException);
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Exception, "boom in main"));
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Exception, "stack traceback"));
    // From a script the same failure is a Lua error it can catch.
    EXPECT_EQ(h.Eval("pcall(function() LuaManager:DoFile('Broken', 'Main') end)"), "false");
    // An error inside a table function is logged with a traceback; the game goes on.
    h.Run("LuaManager:StartLuaModule('Faulty', nil)");
    h.t.RunFrames(3);
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "LUA ERROR: Faulty/Main:2: boom in start"));
    // The failing .Start does not remove the module; it stays registered.
    EXPECT_EQ(ormek::Manager_ManagerModel::Instance()->Modules.count("Faulty"), 1u);
}

// The module name is what stands before the slash, so without one there is nowhere to look. Both
// readers return an empty result and log the same line, which makes two.
TEST(LuaManagerModule, NamesWithoutASlashAreAnErrorLineOnly) {
    LuaHost h;
    ASSERT_TRUE(h.Start());
    EXPECT_FALSE(h.host->ReadFile("NoSlash"));
    EXPECT_FALSE(h.host->ReadProtoFile("NoSlash"));
    EXPECT_EQ(h.Count("Lua 文件名错误 (Module/Path): NoSlash"), 2u);
}

// The name has the same Module/File form as for scripts, but it is looked up in the Pb folder. C++
// and Lua callers get the same text.
TEST(LuaManagerModule, ReadProtoFileReadsThePbFolder) {
    LuaHost h;
    h.Script("Battle", "msg", "syntax = \"proto3\";", "Pb");
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.host->ReadProtoFile("Battle/msg"),
              std::optional<std::string>("syntax = \"proto3\";"));
    EXPECT_EQ(h.Eval("LuaManager:ReadProtoFile('Battle/msg')"), "syntax = \"proto3\";");
}

TEST(LuaManagerModule, RequireFindsModuleScriptsInBundles) {
    LuaHost h;
    h.Script("Shop", "Util/Price", "return { Double = function(x) return 2 * x end }");
    ASSERT_TRUE(h.Start());
    EXPECT_EQ(h.Eval("require('Shop/Util/Price').Double(21)"), "42");
    // Dots work as separators just like slashes and lead to the same script.
    EXPECT_EQ(h.Eval("require('Shop.Util.Price').Double(1)"), "2");
    // A script that is not found makes require raise; pcall turns that into false.
    EXPECT_EQ(h.Eval("pcall(require, 'Shop/Missing')"), "false");
}

TEST(LuaManagerModule, DebuggerAddressIsAValueNotSource) {
    std::string dir = (std::filesystem::temp_directory_path() / "tuoluo-zbs-test").string();
    std::filesystem::create_directories(dir);
    LuaHost h;
    ormek::LuaConst::openLuaDebugger = true;
    // The folder has to exist before the start, since a missing one only brings a warning and
    // leaves the debugger off. Both settings follow the LuaHost, whose constructor resets them.
    ormek::LuaConst::SetZbsDir(dir);
    ASSERT_TRUE(h.Start());
    // Turning the debugger on also turns on LuaSocket, which the test did not set itself.
    EXPECT_TRUE(ormek::LuaConst::openLuaSocket);
    EXPECT_EQ(h.Eval("DebugServerIp"), "localhost");
    // The address holds a quote and a call. Pasted into a chunk it would end the process with code
    // 3; handed over as a value, it reads back unchanged.
    h.host->OpenZbsDebugger("x' .. os.exit(3) .. '");
    EXPECT_EQ(h.Eval("DebugServerIp"), "x' .. os.exit(3) .. '");
    EXPECT_EQ(h.Eval("type(require('socket').tcp)"), "function");
    std::filesystem::remove_all(dir);
}

// With a folder that does not exist the host still starts, but sets no server address and leaves
// LuaSocket closed.
TEST(LuaManagerModule, MissingDebuggerFolderOnlyWarns) {
    LuaHost h;
    ormek::LuaConst::openLuaDebugger = true;
    ormek::LuaConst::SetZbsDir("/nonexistent/zbs/");
    ASSERT_TRUE(h.Start());
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Warning,
                                   "ZeroBraneStudio not install or LuaConst.zbsDir not right"));
    EXPECT_EQ(h.Eval("DebugServerIp"), "nil");
    EXPECT_FALSE(ormek::LuaConst::openLuaSocket);
}

TEST(LuaManagerModule, ScriptModulesAssembleComponentsByName) {
    LuaHost h;
    h.Script("Timed", "Main",
             "Timed = {}\n"
             "function Timed.New(m) Timed.m = m end\n"
             "function Timed.Load() Timed.timer = Timed.m:AddComp('ORMEK', 'module_timercomp', {}) "
             "Timed.none = Timed.m:AddComp('ormek', 'NoSuchComp', {}) end\n"
             "function Timed.LoadEnd() return true end\n"
             "function Timed.Start() Timed.m:VP(0.5, function() Fired = true end) end");
    ASSERT_TRUE(h.Start());
    h.Run("LuaManager:StartLuaModule('Timed', nil)");
    h.t.RunFrames(3);
    // The lookup ignores case, so 'ORMEK' and 'module_timercomp' find the timer component. An
    // unknown name gives nil and an error line, and .Load carries on.
    EXPECT_EQ(h.Eval("Timed.timer ~= nil and Timed.none == nil"), "true");
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "AddComp 没有组件 ormek.NoSuchComp"));
    // Three frames are less than the half second asked for, so the function has not run yet; it
    // follows within the next second.
    EXPECT_EQ(h.Eval("Fired"), "nil");
    EXPECT_TRUE(h.t.RunUntil([&] { return h.Eval("Fired") == "true"; }, 1));
    h.Run("LuaManager:CloseModule('Timed')");
    EXPECT_EQ(ormek::Manager_ManagerModel::Instance()->Modules.count("Timed"), 0u);
}

TEST(LuaManagerModule, LookUpsByPathLogTheirMisses) {
    LuaHost h;
    ASSERT_TRUE(h.Start());
    h.Run("Shop = { Buy = function() return 1 end }");
    EXPECT_TRUE(h.host->GetTable("Shop"));
    // A dotted path is followed table by table: Shop first, then Buy inside it.
    EXPECT_TRUE(h.host->GetFunction("Shop.Buy"));
    // A miss gives an empty handle and one error line, not an exception. It makes no difference
    // whether the last part is missing, as here, or the first, as with Nowhere.
    EXPECT_FALSE(h.host->GetFunction("Shop.Sell"));
    EXPECT_FALSE(h.host->GetTable("Nowhere.Deep"));
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "Lua function Shop.Sell not exists"));
    EXPECT_TRUE(h.t.log().Contains(LogLevel::Error, "Lua table Nowhere.Deep not exists"));
}

// A handler set from Lua sits on a game object, which does not go away with the host, so it can be
// raised after the Lua state has closed.
TEST(LuaManagerModule, HandlersThatOutliveTheHostAreInert) {
    LuaHost h;
    ASSERT_TRUE(h.Start());
    auto* go = engine::GameObject::Create("Kept");
    h.Run("LuaHelpTools.SetOnClick(GameObject.Find('Kept'), function() error('never') end, 0)");
    auto fn = h.host->GetFunction("LuaHelpTools.SetOnClick");
    ormek::Manager_ManagerModel::Instance()->CloseModuleForName("LuaManagerModule");
    // The handle was taken while the host ran and turns false once the state is closed.
    EXPECT_FALSE(fn);
    // The listener's handler still holds its function: calling it does nothing.
    auto* l = ormek::UGUIEventListener::Get(go);
    ASSERT_TRUE(bool(l->onClick));
    l->onClick(nullptr, go, {});
    // Had the Lua function run, its error 'never' would be in the log.
    EXPECT_FALSE(h.t.log().Contains(LogLevel::Error, "never"));
}
