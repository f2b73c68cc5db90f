#pragma once
// What the version manager tests share: two releases of the shipped content (v1 as the player
// has it, v2 with one bundle changed, one added and the rest unchanged), a resource server on
// 127.0.0.1 that serves a release folder and records what was asked of it, and the modules a
// check needs, started over the test's own data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/UrlOpener.h"
#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/CoroutineModule/CoroutineModule.h"
#include "ormek/Modules/LanguageModule/LanguageModule.h"
#include "ormek/Modules/TimerModule/TimerModule.h"
#include "ormek/Modules/VersionManagerModule/VersionFiles.h"
#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"
#include "tests/engine/net/PeerProcess.h"
#include "tests/ormek/Modules/ViewManagerModule/ViewTestSupport.h"
#include "tests/ormek/Modules/WebServiceModule/WebTestSupport.h"
#include "tools/resbuild/Release.h"
#include "tools/resbuild/ResBuild.h"

namespace vmtest {

namespace fs = std::filesystem;
using ormektest::Slurp;
using ormektest::Write;

// Records what the version manager reports, and keeps the last retry.
class RecordingOutput : public ormek::IVersionManageInfoOutComp {
public:
    struct Report {
        std::string title, describe;
        float progress1 = 0, progress2 = -1; // -1: the one-value form
    };
    std::vector<Report> reports;
    std::vector<ormek::VersionCheckErrorType> errors;
    std::function<void()> retry;
    int finished = 0;

    void UpdataView(const std::string& t, const std::string& d, float p) override {
        reports.push_back({t, d, p, -1});
    }
    void UpdataView(const std::string& t, const std::string& d, float p1, float p2) override {
        reports.push_back({t, d, p1, p2});
    }
    void CheckVersionError(ormek::VersionCheckErrorType e, std::function<void()> r) override {
        errors.push_back(e);
        retry = std::move(r);
    }
    void CheckFinished() override { ++finished; }
};

// tests/.../release_server.py on a release folder.
class ReleaseServer {
public:
    bool Start(const std::string& directory, int port = 0) {
        return peer_.Start({"python3", "-u",
                            std::string(TUOLUO_SOURCE_DIR) +
                                "/tests/ormek/Modules/VersionManagerModule/release_server.py",
                            "--directory", directory, "--port", std::to_string(port)},
                           [](const std::string& line) {
                               return line.rfind("PORT ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
                           });
    }
    void Stop() { peer_.Stop(); }
    int port() const { return peer_.port(); }
    // The address the game's "update.url" takes: the folder's root, ending in "/".
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port()) + "/"; }
    // The paths requested so far, in order.
    std::vector<std::string> Log() const {
        auto text = ormektest::FetchText(Url() + "__log");
        return text.empty() ? std::vector<std::string>{}
                            : nlohmann::json::parse(text).get<std::vector<std::string>>();
    }
    void Hold(const std::string& path) { ormektest::FetchText(Url() + "__hold?path=" + path); }
    void Release(const std::string& path) {
        ormektest::FetchText(Url() + "__release?path=" + path);
    }

private:
    engine::testing::PeerProcess peer_;
};

// The bundle a release changes, the one it adds (in the server list's order: the added one
// comes first) and their texts.
inline const std::string kChangedId = "game/notes.zyph";
inline const std::string kAddedId = "game/extra.zyph";

// v1: the shipped content and a bundle of notes. v2: the notes changed, a bundle added, the
// resource version raised.
inline void WriteV1(const std::string& content) {
    Write(content + "/Game/Notes/Release.txt", "release one");
}
inline void WriteV2(const std::string& content) {
    Write(content + "/Game/Notes/Release.txt", "release two");
    Write(content + "/Game/Extra/Added.txt", "added in two");
    Write(content + "/VersionInfo.json", R"({"ResVersion": 2})");
}

// Builds CONTENT and writes its release into WWW/Android; the build's result.
inline resbuild::Result Release(const std::string& content, const std::string& out,
                                const std::string& www,
                                const std::string& appVersion = engine::Application::version()) {
    resbuild::Options o;
    o.contentDir = content;
    o.outDir = out;
    o.appVersion = appVersion;
    resbuild::Result result;
    std::string error;
    EXPECT_TRUE(resbuild::Build(o, &result, &error)) << error;
    EXPECT_TRUE(resbuild::WriteRelease(result, www, "Android", &error)) << error;
    return result;
}

// Copies the shipped content tree (without the application data) to DEST.
inline void CopyShippedContent(const std::string& dest) {
    fs::create_directories(dest);
    for (auto& entry : fs::directory_iterator(std::string(TUOLUO_SOURCE_DIR) + "/content"))
        if (entry.is_directory() && entry.path().filename() != "App")
            fs::copy(entry.path(), dest + "/" + entry.path().filename().string(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        else if (entry.path().filename() == "VersionInfo.json")
            fs::copy(entry.path(), dest + "/VersionInfo.json",
                     fs::copy_options::overwrite_existing);
}

// Every bundle the asset list in FOLDER names is there with the digest the list gives.
inline void ExpectBundlesMatchTheirList(const std::string& folder) {
    auto list = nlohmann::json::parse(Slurp(folder + "/AssetInfo.json"));
    for (auto& [id, entry] : list["AppResInfo"].items()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ormek::versionfiles::Md5OfFile(folder + "/" + id),
                  entry["Md5"].get<std::string>());
    }
}

class UpdateStage : public viewtest::UiStage {
protected:
    void SetUp() override {
        UiStage::SetUp();
        if (HasFatalFailure()) return;
        ormek::AppConfig::TargetPlatform = ormek::AppPlatform::Android;
        www = root + "/www";
        WriteV1(root + "/content");
        CopyShippedContent(root + "/content2");
        WriteV2(root + "/content2");
        fs::create_directories(www);
        engine::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::WebRequestPump::AbortAll();
        server.Stop();
        engine::SetUrlOpener({});
        ormek::AppConfig::Reset();
        UiStage::TearDown();
    }

    // The release of v1 / v2 into www.
    resbuild::Result ReleaseV1() { return Release(root + "/content", root + "/out1", www); }
    resbuild::Result ReleaseV2(const std::string& appVersion = engine::Application::version()) {
        return Release(root + "/content2", root + "/out2", www, appVersion);
    }

    // The player's side as start-up leaves it: v1 unpacked by the resource module, the
    // services the version manager needs, all started.
    void StartServices() {
        StartResources();
        StartViews();
        auto* r = ormek::Manager_ManagerModel::Instance();
        r->StartModule<ormek::TimerModule>();
        r->StartModule<ormek::CoroutineModule>();
        r->StartModule<ormek::LanguageModule>(nullptr, {ormek::LanguageType::EN});
        common = r->StartModule<ormek::CommonModule>();
        auto* web = r->StartModule<ormek::WebServiceModule>();
        ASSERT_TRUE(RunUntilStarted(common));
        ASSERT_TRUE(RunUntilStarted(web));
    }

    // The version manager on URL, with OUTPUT as its information output when given.
    ormek::VersionManagerModule*
    StartManager(const std::string& url,
                 std::shared_ptr<ormek::IVersionManageInfoOutComp> output = nullptr) {
        ormek::Args args{url};
        if (output) args.push_back(output);
        auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<ormek::VersionManagerModule>(
            nullptr, args);
        EXPECT_TRUE(RunUntilStarted(m));
        return m;
    }

    // Runs the application check until it completes or waits on an error; the outcome.
    struct Outcome {
        bool completed = false, updated = false;
    };
    std::shared_ptr<Outcome> Check(ormek::VersionManagerModule* m) {
        auto outcome = std::make_shared<Outcome>();
        m->StartAppVersionCheck([outcome](bool updated) {
            outcome->completed = true;
            outcome->updated = updated;
        });
        return outcome;
    }
    // Frames (with real time for the network) until the check completes or the box shows.
    bool Settle(const std::shared_ptr<Outcome>& outcome) {
        return ormektest::TickUntil(t, [&] { return outcome->completed || BoxShown(); });
    }

    bool BoxShown() const {
        auto* box = common ? common->MessageBoxComp.get() : nullptr;
        return box && box->UIGameobject && box->UIGameobject->activeSelf();
    }
    std::string BoxText() const {
        return common->MessageBoxComp->Message ? common->MessageBoxComp->Message->text() : "";
    }

    std::string Folder() const { return root + "/data/AppResources"; }
    std::string Staging() const { return root + "/data/AppResourcesTemp"; }
    std::string Served(const std::string& id) const { return www + "/Android/" + id; }

    std::string www;
    ReleaseServer server;
    ormek::CommonModule* common = nullptr;
    std::vector<std::string> opened;
};

} // namespace vmtest
