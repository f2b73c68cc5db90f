/*
 * Checks where the application finds its writable and shipped folders, and which version,
 * identifier and platform it reports. The cases steer it through environment variables and
 * setters, then compare the path it returns with the expected one and, for writable folders, with
 * what is on disk. Application is used through static calls, so an override stays in force until
 * another setter call replaces it. One case forks and runs a copy of the test executable; the
 * result comes back through an exit status and a report file.
 */
#include "engine/core/Application.h"

#include "tests/engine/core/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchFolder;

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Copies the old value before changing anything, because the pointer from getenv may stop
    // being valid once the variable is set again. If the variable was not set, old_ stays empty
    // and the destructor unsets it instead of leaving an empty string. A value of nullopt unsets
    // the variable.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Kept as a bare pointer, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Resolves links in the part of the path that exists and only tidies the rest, so paths with
// missing folders can be compared too.
std::string Canonical(const std::string& path) {
    return fs::weakly_canonical(path).string();
}

TEST(Application, PersistentDataPathFollowsTheXdgDataHome) {
    ScratchFolder root;
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::string expected;
    };
    const std::string home = root / "home";
    // Only a non-empty absolute value counts; the other three fall back to the folder under HOME.
    // A trailing slash must not be doubled when the last part is added.
    const std::vector<Case> cases = {
        {"set", root / "xdg", root / "xdg/tuoluo"},
        {"trailing slash", root / "xdg2/", root / "xdg2/tuoluo"},
        {"unset", std::nullopt, home + "/.local/share/tuoluo"},
        {"empty", "", home + "/.local/share/tuoluo"},
        {"relative", "relative/data", home + "/.local/share/tuoluo"},
    };
    // Set outside the loop because the three fallback cases all build on it, while XDG_DATA_HOME
    // is restored after each turn.
    ScopedEnv homeEnv("HOME", home);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdg);
        // The expected path changes from turn to turn, so an answer remembered from the first call
        // would fail the second case.
        EXPECT_EQ(Application::persistentDataPath(), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
        struct stat st {};
        ASSERT_EQ(::stat(c.expected.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also holds.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
}

TEST(Application, DataDirOptionOverridesThePersistentDataPath) {
    ScratchFolder root;
    Application::SetPersistentDataPath(root / "custom/deep");
    EXPECT_EQ(Application::persistentDataPath(), root / "custom/deep");
    EXPECT_TRUE(fs::is_directory(root / "custom/deep"));

    // The working directory is switched only around the setter. A relative path must therefore be
    // made absolute when it is set; resolving it on reading would give a folder under the old
    // directory.
    const fs::path cwd = fs::current_path();
    fs::current_path(root.path());
    Application::SetPersistentDataPath("relative");
    fs::current_path(cwd);
    EXPECT_EQ(Application::persistentDataPath(), Canonical(root / "relative"));

    ScopedEnv xdgEnv("XDG_DATA_HOME", root / "xdg");
    // An empty string drops the override, and the path follows the environment again.
    Application::SetPersistentDataPath("");
    EXPECT_EQ(Application::persistentDataPath(), root / "xdg/tuoluo");
}

TEST(Application, ShippedFoldersSitInTheBuildTree) {
    // Test executables are built into build/bin, like the game.
    EXPECT_EQ(Canonical(Application::streamingAssetsPath()),
              Canonical(TUOLUO_BINARY_DIR "/StreamingAssets"));
    EXPECT_EQ(Canonical(Application::dataPath()), Canonical(TUOLUO_BINARY_DIR "/data"));
    // The left side is not passed through Canonical, so executablePath has to return a path with
    // its links already resolved.
    EXPECT_EQ(fs::path(Application::executablePath()).parent_path(),
              fs::path(Canonical(TUOLUO_BINARY_DIR "/bin")));

    ScratchFolder root;
    Application::SetStreamingAssetsPath(root / "sa");
    Application::SetDataPath(root / "data");
    EXPECT_EQ(Application::streamingAssetsPath(), root / "sa");
    EXPECT_EQ(Application::dataPath(), root / "data");
    Application::SetStreamingAssetsPath("");
    EXPECT_EQ(Canonical(Application::streamingAssetsPath()),
              Canonical(TUOLUO_BINARY_DIR "/StreamingAssets"));
}

// Run as a copy inside a fake installed tree, this case reports what the copy found.
TEST(Application, ShippedFoldersSitUnderShareInAnInstalledTree) {
    // The variable is set only in the forked child, so the copy takes this branch and returns
    // before it could fork again.
    if (const char* report = std::getenv("TUOLUO_TEST_PATH_REPORT")) {
        std::ofstream(report) << Application::streamingAssetsPath() << '\n'
                              << Application::dataPath() << '\n';
        return;
    }
    ScratchFolder prefix;
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/tuoluo");
    const std::string copy = prefix / "bin/tuoluo-probe";
    // The link leads to the running executable, and copy_file follows it, so the new tree gets a
    // real file whose own location decides the folders it reports.
    fs::copy_file("/proc/self/exe", copy);
    fs::permissions(copy, fs::perms::owner_all);
    const std::string report = prefix / "report.txt";

    // If exec fails, the child still holds a copy of the whole test process. _exit ends it without
    // running exit handlers or flushing inherited buffers, and 127 then fails the status check
    // below.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TUOLUO_TEST_PATH_REPORT", report.c_str(), 1);
        ::execl(copy.c_str(), copy.c_str(),
                "--gtest_filter=Application.ShippedFoldersSitUnderShareInAnInstalledTree",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS means something only after a normal exit, hence the order of the two checks.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(ReadFileBytes(report),
              prefix / "share/tuoluo/StreamingAssets\n" + prefix.path() + "/share/tuoluo/data\n");
}

TEST(Application, VersionComesFromTheBuild) {
    const std::string cmake = ReadFileBytes(TUOLUO_SOURCE_DIR "/CMakeLists.txt");
    const std::string marker = "project(TuoLuo VERSION ";
    size_t at = cmake.find(marker);
    ASSERT_NE(at, std::string::npos);
    at += marker.size();
    // The number ends at a space or a closing bracket, so both "1.2.3 LANGUAGES" and "1.2.3)" give
    // "1.2.3".
    EXPECT_EQ(Application::version(), cmake.substr(at, cmake.find_first_of(" )", at) - at));
    EXPECT_EQ(Application::identifier(), "tuoluo");
    EXPECT_EQ(Application::platformName(), "Linux");
}

TEST(Application, CreatePrivateFolderMakesEveryMissingLevelOwnerOnly) {
    test::ScratchFolder scratch;
    const std::string made = scratch / "a/b/c";
    std::filesystem::create_directories(scratch / "a");
    // Set explicitly because the umask affects the mode that create_directories gives.
    std::filesystem::permissions(scratch / "a", std::filesystem::perms(0755));
    std::string error;
    ASSERT_TRUE(Application::CreatePrivateFolder(made, &error)) << error;
    auto mode = [](const std::string& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        // Keeps the setuid, setgid and sticky bits as well, so a stray one would fail the
        // comparison.
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(scratch / "a"), 0755u); // an existing folder is left as it is
    EXPECT_EQ(mode(scratch / "a/b"), 0700u);
    EXPECT_EQ(mode(made), 0700u);
    // A regular file in the middle of the path makes the folder impossible, which must give false
    // and a message.
    test::WriteFileBytes(scratch / "file", "x");
    EXPECT_FALSE(Application::CreatePrivateFolder(scratch / "file/sub", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace engine
