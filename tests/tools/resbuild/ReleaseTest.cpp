// The release step of the resource build: tuoluo-resbuild --release WWW writes what a resource
// server serves, in the layout the version manager asks for, and a plain static server serves
// it as it is.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "ContentFixture.h"
#include "tests/engine/net/PeerProcess.h"

using resbuild::test::Scratch;
using resbuild::test::Slurp;
namespace fs = std::filesystem;

namespace {

// Lays out two models: Game with the bundle folders Data and Prefab, and Common with Text. NOTE is
// the text of a file in Game/Data, so two calls with different notes change the source of
// game/data.zyph alone.
void WriteContent(const Scratch& s, const std::string& note) {
    s.Write("content/App/settings.json", "{}");
    s.Write("content/VersionInfo.json", R"({"ResVersion": 3})");
    s.Write("content/Game/Data/Note.txt", note);
    s.Write("content/Game/Prefab/UI/Btn.prefab.json", R"({"name": "Btn"})");
    s.Write("content/Common/Text/Hello.txt", "hello");
}

// Runs the tool with ARGS; its exit status.
int ResBuild(const std::string& args) {
    std::string cmd =
        std::string(TUOLUO_BINARY_DIR) + "/bin/tuoluo-resbuild " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so the code is taken out of it here. A
    // shell ended by a signal gives -1, which cannot pass for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ShellOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        // Appends by the count read and not as a C string, since the output compared here can be a
        // binary bundle with zero bytes in it.
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// EXTRA goes last on the command line. Without a --platform in it the release lands in
// www/Android, which the tests below count on.
std::string Release(const Scratch& s, const std::string& extra = "") {
    return "--content " + (s / "content") + " --out " + (s / "out") + " --no-archive --release " +
           (s / "www") + " --app-version 1.2.0 " + extra;
}

} // namespace

TEST(ResBuildRelease, WritesTheVersionFileListsAndBundlesUnderThePlatform) {
    Scratch s;
    WriteContent(s, "one");
    ASSERT_EQ(ResBuild(Release(s)), 0);
    std::string www = s / "www/Android";
    EXPECT_EQ(nlohmann::json::parse(Slurp(www + "/VersionInfo.json")),
              nlohmann::json::parse(Slurp(s / "out/VersionInfo.json")));
    auto list = nlohmann::json::parse(Slurp(www + "/AssetInfo.json"));
    EXPECT_EQ(list, nlohmann::json::parse(Slurp(s / "out/AssetInfo.json")));
    for (auto& [id, entry] : list["AppResInfo"].items()) {
        SCOPED_TRACE(id);
        // An id such as game/data.zyph is both the key in the list and the path of the bundle
        // under either folder.
        EXPECT_EQ(Slurp(www + "/" + id), Slurp(s / ("out/" + id)));
    }
    // Each model's own list holds its entries only.
    for (std::string model : {"game", "common"}) {
        SCOPED_TRACE(model);
        auto own = nlohmann::json::parse(Slurp(www + "/" + model + "/AssetInfo.json"));
        // An empty list would skip the loop below and let the test pass without comparing
        // anything.
        ASSERT_FALSE(own["AppResInfo"].empty());
        for (auto& [id, entry] : own["AppResInfo"].items()) {
            EXPECT_EQ(entry["Model"], model);
            // An id that the full list lacks reads as null here, so it fails the comparison.
            EXPECT_EQ(entry, list["AppResInfo"][id]);
        }
    }
    for (auto& f : fs::recursive_directory_iterator(s / "www"))
        EXPECT_NE(f.path().extension(), ".tmp") << f.path();
}

TEST(ResBuildRelease, ANewReleaseReplacesTheFilesOfTheLastOne) {
    Scratch s;
    WriteContent(s, "one");
    ASSERT_EQ(ResBuild(Release(s)), 0);
    // Must be read before the second release, which writes to the same path.
    std::string before = Slurp(s / "www/Android/game/data.zyph");
    WriteContent(s, "two");
    ASSERT_EQ(ResBuild(Release(s)), 0);
    EXPECT_NE(Slurp(s / "www/Android/game/data.zyph"), before);
    EXPECT_EQ(Slurp(s / "www/Android/game/data.zyph"), Slurp(s / "out/game/data.zyph"));
    auto list = nlohmann::json::parse(Slurp(s / "www/Android/AssetInfo.json"));
    EXPECT_EQ(list, nlohmann::json::parse(Slurp(s / "out/AssetInfo.json")));
}

TEST(ResBuildRelease, ThePlatformFolderFollowsTheOptionAndAnUnknownOneFails) {
    Scratch s;
    WriteContent(s, "one");
    ASSERT_EQ(ResBuild(Release(s, "--platform Windows")), 0);
    EXPECT_TRUE(fs::exists(s / "www/Windows/VersionInfo.json"));
    EXPECT_FALSE(fs::exists(s / "www/Android"));
    // Joined to www, ../x would name a folder beside it, which is where the next check looks.
    EXPECT_NE(ResBuild(Release(s, "--platform ../x")), 0);
    EXPECT_FALSE(fs::exists(s / "x"));
}

TEST(ResBuildRelease, APlainStaticServerServesTheRelease) {
    Scratch s;
    WriteContent(s, "one");
    ASSERT_EQ(ResBuild(Release(s)), 0);
    // Declared after the Scratch, so it is destroyed first and the folder outlives the server
    // object.
    engine::testing::PeerProcess server;
    ASSERT_TRUE(engine::testing::StartFileServer(server, s / "www"));
    for (std::string path : {"Android/VersionInfo.json", "Android/AssetInfo.json",
                             "Android/game/AssetInfo.json", "Android/game/data.zyph"}) {
        SCOPED_TRACE(path);
        // With -f curl prints no body for an HTTP error, so a path the server lacks gives empty
        // output and not an error page.
        EXPECT_EQ(ShellOutput("curl -sf " + server.Url("/" + path)), Slurp(s / ("www/" + path)));
    }
}
