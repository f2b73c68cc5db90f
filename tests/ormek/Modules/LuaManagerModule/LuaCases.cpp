// The Lua test cases: every Test("name", ...) in lua/*Test.lua becomes one GoogleTest case
// (suite LuaCases_<file>), run in its own fresh host. The file's cases are found by reading
// its text, so listing the tests needs no Lua state.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/ormek/Modules/LuaManagerModule/LuaHostFixture.h"

namespace {

namespace fs = std::filesystem;

// Fixtures the cases read: a proto text in the "Pb" folder of the module LuaTest.
const char* kFixtureProto = R"(syntax = "proto3";
package fixture;
enum Color { RED = 0; GREEN = 1; BLUE = 2; }
message Point { int32 x = 1; int32 y = 2; }
message Shape {
  string name = 1;
  repeated Point points = 2;
  Color color = 3;
  map<string, int32> tags = 4;
  bytes blob = 5;
  sint64 offset = 6;
  double weight = 7;
  bool closed = 8;
}
)";

// One Lua case as a GoogleTest body. It stores just the file and the case name; the host is built
// inside TestBody, so no Lua state passes from one case to the next.
class LuaCase : public ::testing::Test {
public:
    LuaCase(fs::path file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}

    void TestBody() override {
        ormektest::LuaHost h;
        // Must come after the LuaHost is built, since its constructor resets LuaConst, and before
        // Start, so that the host starts with the setting in place.
        ormek::LuaConst::openLuaSocket = true; // the cases use LuaSocket too
        h.Script("LuaTest", "Fixture", kFixtureProto, "Pb");
        ASSERT_TRUE(h.Start());
        auto* state = h.host->GetLuaState();
        std::string runner = ormektest::ReadText(fs::path(LUA_CASES_DIR) / "TestRunner.lua");
        // The wrapping function turns the runner's return value into the global Runner. The line
        // break before "end" keeps a comment on the runner's last line from swallowing it.
        state->DoString("Runner = (function() " + runner + "\nend)()", "TestRunner");
        state->DoString(ormektest::ReadText(file_), file_.filename().string());
        // The name lands between single quotes in Lua code, so a case name must hold no apostrophe
        // or backslash. Begin leaves nil in __begin when the case could be set up.
        h.Run("__begin = Runner.Begin('" + name_ + "')");
        ASSERT_EQ(state->GetGlobalString("__begin"), std::nullopt);
        bool done = false;
        // Each pass asks for a step first and ticks after it, so a case that is done at its first
        // step uses no frame, and one that waits gets a frame between steps.
        for (int frame = 0; frame < 1200 && !done; ++frame) {
            h.Run("__step = Runner.Step()");
            done = state->GetGlobalString("__step") == std::optional<std::string>("done");
            if (!done) h.t.Tick();
        }
        // An expectation rather than an assertion, so that the failures gathered before a timeout
        // are still read and reported below.
        EXPECT_TRUE(done) << "the case did not end within 1200 frames";
        h.Run("__failures = Runner.Failures()");
        std::string failures = state->GetGlobalString("__failures").value_or("");
        EXPECT_EQ(failures, "") << failures;
    }

private:
    fs::path file_;
    std::string name_;
};

void RegisterLuaCases() {
    // Matches a line that starts, after optional blanks, with Test( and a double-quoted name. A
    // commented-out case is not matched, nor is a name in single quotes or on the next line.
    std::regex decl(R"re(^\s*Test\(\s*"([^"]+)")re");
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(LUA_CASES_DIR))
        if (e.path().filename().string().ends_with("Test.lua")) files.push_back(e.path());
    // Directory iteration has no fixed order; sorting keeps the order of registration the same
    // between runs.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string suite = "LuaCases_" + file.stem().string();
        std::istringstream in(ormektest::ReadText(file));
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, decl)) continue;
            std::string name = m[1];
            // GoogleTest gets a name of letters, digits and underscores: "wait: 2 frames" becomes
            // "wait__2_frames". The untouched name goes into the factory, because the runner looks
            // the case up by it.
            std::string testName = name;
            for (char& c : testName)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            ::testing::RegisterTest(
                suite.c_str(), testName.c_str(), nullptr, nullptr, file.string().c_str(), 1,
                [file, name]() -> ::testing::Test* { return new LuaCase(file, name); });
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // GoogleTest needs dynamically registered tests in place before RUN_ALL_TESTS.
    RegisterLuaCases();
    return RUN_ALL_TESTS();
}
