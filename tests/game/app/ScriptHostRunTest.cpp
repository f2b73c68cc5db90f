// The shipped game with its script host: a --lua file runs once the framework is up and may end
// the process with its own status; the tip-of-the-day module from the game's bundles shows the
// next tip on each start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include "tests/engine/core/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using Folder = engine::test::ScratchFolder;

// Runs the game headless; returns its exit status and fills LOG.
int RunTuoluo(const Folder& f, const std::string& args, std::string& log) {
    fs::path logFile = f / "run.log";
    // The data folder lies inside the scratch folder, so two runs with the same Folder share what
    // the first one saved, while separate tests start from nothing.
    std::string cmd = std::string(TUOLUO_BINARY_DIR) + "/bin/tuoluo --headless --fixed-dt " + args +
                      " --data-dir " + (f / "data") + " --log-file " + logFile.string() +
                      " >/dev/null 2>&1";
    // std::system returns a wait status, not the exit code: a script's os.exit(7) has to be
    // unpacked with WEXITSTATUS to read as 7. A shell that did not exit normally gives -1.
    int status = std::system(cmd.c_str());
    log = engine::test::ReadFileBytes(logFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each assert raises an error on failure and so keeps the script from reaching os.exit(7); status
// 7 therefore means that they all held. The packed size of 12 is a 4-byte integer plus an 8-byte
// double with no padding. The line after os.exit shows whether the process really stops there.
const char* kScript = R"(
local root = GameObject.New("ScriptRoot")
local button = LuaHelpTools.AddChild(root, "Button")
button:AddButton()
local clicks = 0
LuaHelpTools.AddClick(root, "Button", function() clicks = clicks + 1 end)
button:GetButton():Press()
assert(clicks == 1, "click")
local toggle = LuaHelpTools.AddChild(root, "Toggle"):AddToggle()
local seen
LuaHelpTools.AddClick(toggle, "", function(on) seen = on end)
toggle.isOn = false
assert(seen == false, "toggle")
assert(#struct.pack("<i4d", 1, 2) == 12, "struct")
assert(require("cjson").decode('{"a":[1,2]}').a[2] == 2, "cjson")
local lpeg = require("lpeg")
assert(lpeg.match(lpeg.C(lpeg.R("az") ^ 1), "abc1") == "abc", "lpeg")
assert(pb.loadproto('syntax = "proto3"; message Hit { int32 power = 1; string by = 2; }', "hit.proto"))
local hit = pb.decode("Hit", pb.encode("Hit", { power = 9, by = "top" }))
assert(hit.power == 9 and hit.by == "top", "pb")
Object.DestroyImmediate(root)
assert(Object.IsNull(button), "destroyed")
assert(not pcall(function() return button.name end), "a destroyed object is an error")
Debug.Log("script done")
os.exit(7)
Debug.Log("never")
)";

} // namespace

TEST(ScriptHostRun, LuaFileRunsOnceTheFrameworkIsUpAndEndsWithItsStatus) {
    Folder f;
    // The stream is a temporary, closed at the end of this statement, so the script is fully
    // written before the game starts.
    std::ofstream(f / "s.lua") << kScript;
    std::string log;
    // The 600 frames are only an upper limit; a run that reached them without the script's exit
    // would not return 7.
    EXPECT_EQ(RunTuoluo(f, "--frames 600 --lua " + (f / "s.lua"), log), 7) << log;
    EXPECT_NE(log.find("script done"), std::string::npos) << log;
    EXPECT_EQ(log.find("never"), std::string::npos) << log;
    EXPECT_EQ(log.find("LUA ERROR"), std::string::npos) << log;
}

TEST(ScriptHostRun, AFailingLuaFileIsLoggedAndTheGameGoesOn) {
    Folder f;
    // Indexing the nil local on the second line raises the error; the run must still end with
    // status 0.
    std::ofstream(f / "bad.lua") << "local t = nil\nprint(t.field)\n";
    std::string log;
    EXPECT_EQ(RunTuoluo(f, "--frames 200 --lua " + (f / "bad.lua"), log), 0) << log;
    EXPECT_NE(log.find("attempt to index local 't'"), std::string::npos) << log;
    EXPECT_NE(log.find("stack traceback"), std::string::npos) << log;
}

TEST(ScriptHostRun, TipOfTheDayShowsTheNextTipOnEachStart) {
    Folder f;
    std::string first, second;
    // Six seconds have to cover the start of the framework and the module's own delay before the
    // tip appears.
    ASSERT_EQ(RunTuoluo(f, "--seconds 6", first), 0) << first;
    EXPECT_NE(first.find("Lua Start:TipOfTheDayModule"), std::string::npos) << first;
    EXPECT_NE(first.find("TipOfTheDay: Tip Steer"), std::string::npos) << first;
    // The same folder is used again, so the place saved by the first run moves this one on to the
    // next tip.
    ASSERT_EQ(RunTuoluo(f, "--seconds 6", second), 0) << second;
    EXPECT_NE(second.find("TipOfTheDay: Tip Edge"), std::string::npos) << second;
}
