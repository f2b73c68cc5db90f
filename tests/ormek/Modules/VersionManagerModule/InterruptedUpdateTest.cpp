// The shipped game, headless, updating from a resource server: killed with SIGKILL in the
// middle of an update, its next start finishes the update, and every installed bundle matches
// its digest.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/ormek/Modules/VersionManagerModule/UpdateStage.h"

extern char** environ;

namespace {

using namespace vmtest;

// The tuoluo executable as a child process with UPDATEURL as its resource server.
class GameProcess {
public:
    ~GameProcess() { Kill(); }

    bool Start(const std::string& dataDir, const std::string& logFile,
               const std::string& updateUrl) {
        std::vector<std::string> args = {std::string(TUOLUO_BINARY_DIR) + "/bin/tuoluo",
                                         "--headless",
                                         "--seconds",
                                         "600",
                                         "--data-dir",
                                         dataDir,
                                         "--log-file",
                                         logFile};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TUOLUO_UPDATE_URL=", 0) != 0) env.emplace_back(*e);
        env.push_back("TUOLUO_UPDATE_URL=" + updateUrl);
        env.push_back("SDL_AUDIODRIVER=dummy");
        std::vector<char*> argv, envp;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid_ = -1;
        return pid_ > 0;
    }
    // Sends SIG and waits for the end; the exit status (or 128 + the signal).
    int Stop(int sig) {
        if (pid_ <= 0) return -1;
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Kill() { Stop(SIGKILL); }

private:
    pid_t pid_ = -1;
};

// Polls COND every 50 ms of real time; false after LIMIT seconds.
bool WaitFor(const std::function<bool()>& cond, double limit = 90) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(limit * 1000));
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The JSON of PATH, or null while it is missing or unreadable.
nlohmann::json TryJson(const std::string& path) {
    std::string text = Slurp(path);
    if (text.empty()) return nullptr;
    try {
        return nlohmann::json::parse(text);
    } catch (const std::exception&) {
        return nullptr;
    }
}

class InterruptedUpdate : public ormektest::ResourceStage {};

TEST_F(InterruptedUpdate, AnUpdateKilledInTheMiddleCompletesOnTheNextStart) {
    // v1 is what the game ships; v2 changes the language bundle and adds one.
    std::string content = root + "/content", www = root + "/www", data = root + "/data";
    CopyShippedContent(content);
    Write(content + "/LanguageModule/Data/Release.txt", "release two");
    Write(content + "/Game/Extra/Added.txt", "added in two");
    auto shipped = nlohmann::json::parse(Slurp(content + "/VersionInfo.json"));
    int oldVersion = shipped["ResVersion"].get<int>();
    shipped["ResVersion"] = oldVersion + 1;
    Write(content + "/VersionInfo.json", shipped.dump());
    auto v2 = Release(content, root + "/out", www);
    const std::string added = "/Android/game/extra.zyph";
    const std::string changed = "/Android/languagemodule/data.zyph";

    ReleaseServer server;
    ASSERT_TRUE(server.Start(www));
    server.Hold(changed); // half of the changed bundle, then the line goes quiet

    GameProcess first;
    ASSERT_TRUE(first.Start(data, root + "/first.log", server.Url()));
    std::string list = data + "/AppResources/AssetInfo.json";
    ASSERT_TRUE(WaitFor([&] {
        auto log = server.Log();
        auto installed = TryJson(list);
        return std::find(log.begin(), log.end(), changed) != log.end() && installed.is_object() &&
               installed["AppResInfo"].contains("game/extra.zyph");
    })) << Slurp(root + "/first.log");
    EXPECT_EQ(first.Stop(SIGKILL), 128 + SIGKILL);

    // Cut short: the added bundle is in, the changed one is not, and the version is the old one.
    auto cut = TryJson(list)["AppResInfo"];
    EXPECT_EQ(cut["game/extra.zyph"]["Md5"], v2.assetInfo["AppResInfo"]["game/extra.zyph"]["Md5"]);
    EXPECT_NE(cut["languagemodule/data.zyph"]["Md5"],
              v2.assetInfo["AppResInfo"]["languagemodule/data.zyph"]["Md5"]);
    EXPECT_EQ(TryJson(data + "/AppResources/VersionInfo.json")["ResVersion"], oldVersion);
    ExpectBundlesMatchTheirList(data + "/AppResources");

    server.Release(changed);
    GameProcess second;
    ASSERT_TRUE(second.Start(data, root + "/second.log", server.Url()));
    ASSERT_TRUE(WaitFor([&] {
        auto version = TryJson(data + "/AppResources/VersionInfo.json");
        return version.is_object() && version["ResVersion"] == oldVersion + 1;
    })) << Slurp(root + "/second.log");
    EXPECT_EQ(second.Stop(SIGTERM), 0);

    EXPECT_EQ(TryJson(data + "/AppResources/VersionInfo.json"), v2.versionInfo);
    auto done = TryJson(list)["AppResInfo"];
    for (auto& [id, entry] : v2.assetInfo["AppResInfo"].items()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(done[id]["Md5"], entry["Md5"]);
    }
    ExpectBundlesMatchTheirList(data + "/AppResources");
    EXPECT_TRUE(fs::is_empty(data + "/AppResourcesTemp"));
    // The second start fetched only what the first had not installed.
    std::string second_log = Slurp(root + "/second.log");
    EXPECT_NE(second_log.find("VersionManagerModule installed languagemodule/data.zyph"),
              std::string::npos)
        << second_log;
    EXPECT_EQ(second_log.find("VersionManagerModule installed game/extra.zyph"), std::string::npos);
}

} // namespace
