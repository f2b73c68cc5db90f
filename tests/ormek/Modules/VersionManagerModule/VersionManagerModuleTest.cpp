// The version manager against a real resource server: two releases of the shipped content
// built by the resource build, served from 127.0.0.1, checked by the module with its default
// view and the common message box.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/VersionManagerModule/VersionManageDefaultInfoOutComp.h"
#include "tests/ormek/Modules/VersionManagerModule/UpdateStage.h"

using ormek::VersionCheckErrorType;
using ormek::VersionManagerModule;

namespace {

using namespace vmtest;

// The parser throws on malformed text, so a half-written file fails the test at the point where it
// is read.
nlohmann::json ReadJson(const std::string& path) {
    return nlohmann::json::parse(Slurp(path));
}

// Loads a text through the resource module, as the application would. A missing asset becomes
// "(none)", so a failed comparison prints something readable and no null pointer is followed.
std::string TextOf(const std::string& model, const std::string& bundle, const std::string& asset) {
    auto text =
        ormek::ResourceModule::Instance()->LoadAsset<engine::TextAsset>(model, bundle, asset);
    return text ? text->bytes() : std::string("(none)");
}

// Adds nothing to the stage; it gives these tests their suite name and keeps them apart from the
// parameterized suite further down, which needs a fixture class of its own.
class VersionManager : public UpdateStage {};

TEST_F(VersionManager, V1ToV2DownloadsTheChangedAndNewBundlesInTheServersOrderAndInstallsThem) {
    StartServices();
    // The notes of v1 are in use before the update.
    EXPECT_EQ(TextOf("Game", "Notes", "Release"), "release one");
    auto v2 = ReleaseV2();
    ASSERT_TRUE(server.Start(www));
    auto* m = StartManager(server.Url());
    // No output was passed to StartManager, so the module must have chosen its default view, and
    // the cast confirms that.
    auto* view = dynamic_cast<ormek::VersionManageDefaultInfoOutComp*>(m->InfoOutComp.get());
    ASSERT_TRUE(view);

    bool listedAfterFirst = false, viewShown = false;
    auto outcome = Check(m);
    // The condition runs repeatedly while the update is in progress. Both flags keep their value
    // once set, because the states they look for exist only part of the way and are gone when the
    // wait ends.
    ASSERT_TRUE(ormektest::TickUntil(t, [&] {
        viewShown = viewShown || view->UIGameobject->activeSelf();
        auto list = ReadJson(Folder() + "/AssetInfo.json")["AppResInfo"];
        // The added bundle is the first of two downloads. Seeing it in the local list before
        // completion therefore means the list was saved between the files and not once at the end.
        listedAfterFirst = listedAfterFirst || (list.contains(kAddedId) && !outcome->completed);
        // Stopping on an error box as well ends a failed update at once, and the assertion after
        // the wait can then print the box's text.
        return outcome->completed || BoxShown();
    }));
    ASSERT_TRUE(outcome->completed) << BoxText();
    EXPECT_TRUE(outcome->updated);

    // Exactly the version file, the list, then the added and the changed bundle, in the
    // server list's order.
    EXPECT_EQ(server.Log(),
              (std::vector<std::string>{"/Android/VersionInfo.json", "/Android/AssetInfo.json",
                                        "/Android/" + kAddedId, "/Android/" + kChangedId}));
    EXPECT_TRUE(listedAfterFirst) << "the list is rewritten after each installed file";
    EXPECT_EQ(ReadJson(Folder() + "/VersionInfo.json"), v2.versionInfo);
    auto list = ReadJson(Folder() + "/AssetInfo.json")["AppResInfo"];
    // Walks the server's entries and looks them up locally, not the other way round, because the
    // local list may hold more than the server's.
    for (auto& [id, entry] : v2.assetInfo["AppResInfo"].items()) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(list.contains(id));
        EXPECT_EQ(list[id]["Md5"], entry["Md5"]);
        EXPECT_EQ(list[id]["Assets"], entry["Assets"]);
    }
    ExpectBundlesMatchTheirList(Folder());
    // Downloads pass through the staging folder, and a finished update must leave nothing there.
    EXPECT_TRUE(fs::is_empty(Staging()));

    // The view showed while it worked and went away at the end.
    EXPECT_TRUE(viewShown);
    EXPECT_FALSE(view->UIGameobject->activeSelf());
    // The view joins the title and the description of the last report: "下载资源文件" followed by
    // "下载完毕".
    EXPECT_EQ(view->Describe1->text(), "下载资源文件下载完毕");
    EXPECT_FLOAT_EQ(view->Progress1->value(), 1.0f);

    // The resource module reads the installed files: the changed bundle's new text, the new
    // bundle's asset.
    EXPECT_EQ(TextOf("Game", "Notes", "Release"), "release two");
    EXPECT_EQ(TextOf("Game", "Extra", "Added"), "added in two");
}

TEST_F(VersionManager, TheSameReleaseOnTheServerNeedsNothing) {
    StartServices();
    ReleaseV1();
    ASSERT_TRUE(server.Start(www));
    // The raw bytes are kept instead of parsed JSON, so a rewrite that changed only the formatting
    // would be noticed too.
    std::string before = Slurp(Folder() + "/VersionInfo.json");
    auto outcome = Check(StartManager(server.Url()));
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(outcome->completed);
    EXPECT_FALSE(outcome->updated);
    // Equal versions end the check after one request; the asset list is not even asked for.
    EXPECT_EQ(server.Log(), (std::vector<std::string>{"/Android/VersionInfo.json"}));
    EXPECT_EQ(Slurp(Folder() + "/VersionInfo.json"), before);
}

TEST_F(VersionManager, AHigherResourceVersionWithNoChangedBundleKeepsTheVersionFile) {
    StartServices();
    ReleaseV1();
    auto raised = ReadJson(Folder() + "/VersionInfo.json");
    // Only the version file is raised; the served list and bundles stay those of the first
    // release. The check therefore goes on to the list, finds nothing to download and reports no
    // update.
    raised["ResVersion"] = 7;
    Write(Served("VersionInfo.json"), raised.dump());
    ASSERT_TRUE(server.Start(www));
    std::string before = Slurp(Folder() + "/VersionInfo.json");
    auto outcome = Check(StartManager(server.Url()));
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(outcome->completed);
    EXPECT_FALSE(outcome->updated);
    EXPECT_EQ(server.Log(),
              (std::vector<std::string>{"/Android/VersionInfo.json", "/Android/AssetInfo.json"}));
    // The local file keeps its lower number, so the raised version does not count as installed.
    EXPECT_EQ(Slurp(Folder() + "/VersionInfo.json"), before);
}

TEST_F(VersionManager, ABundleTheServerNoLongerListsStaysInstalledAndListed) {
    StartServices();
    auto v2 = ReleaseV2();
    auto list = v2.assetInfo;
    // Removes the entry from the served list only; the installed copy and its local list entry are
    // what the test watches.
    list["AppResInfo"].erase("scenemodule/prefab.zyph");
    Write(Served("AssetInfo.json"), list.dump());
    std::string before = Slurp(Folder() + "/scenemodule/prefab.zyph");
    ASSERT_TRUE(server.Start(www));
    auto outcome = Check(StartManager(server.Url()));
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(outcome->completed) << BoxText();
    EXPECT_TRUE(outcome->updated);
    auto local = ReadJson(Folder() + "/AssetInfo.json")["AppResInfo"];
    // Updating merges the server's entries into the local list. Replacing the list would drop this
    // entry while its file stayed on disk.
    EXPECT_TRUE(local.contains("scenemodule/prefab.zyph"));
    EXPECT_EQ(Slurp(Folder() + "/scenemodule/prefab.zyph"), before);
    ExpectBundlesMatchTheirList(Folder());
}

TEST_F(VersionManager, AnApplicationTooOldForTheServerIsSentToTheDownloadPage) {
    ::setenv("TUOLUO_UPDATE_DOWNLOAD_PAGE", "https://tuoluo.invalid/download", 1);
    StartServices();
    ReleaseV2("99.0"); // resources for an application far newer than this one
    ASSERT_TRUE(server.Start(www));
    auto outcome = Check(StartManager(server.Url()));
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "当前App版本过低!");
    // The check has settled but its callback has not run: with an outdated application the caller
    // gets no result, only the box.
    EXPECT_FALSE(outcome->completed);
    // The decision is made from the version file alone, before a list or a bundle is requested.
    EXPECT_EQ(server.Log(), (std::vector<std::string>{"/Android/VersionInfo.json"}));

    // Confirm is tried before cancel because cancel quits the engine, after which there would be
    // nothing left to check about the box.
    common->MessageBoxComp->ConfirmButtClick();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://tuoluo.invalid/download"}));
    EXPECT_FALSE(t.engine().quitRequested());
    // The way out stays on screen after the page opened.
    EXPECT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "当前App版本过低!");

    common->MessageBoxComp->CancelButttClick(); // the box's cancel quits
    EXPECT_TRUE(t.engine().quitRequested());
    ::unsetenv("TUOLUO_UPDATE_DOWNLOAD_PAGE");
}

// Each way the server can fail shows the error box; its confirm, once the server is put
// right, carries the update through.
struct ServerFault {
    // Also used as the last part of the test's name, so it may hold only characters that
    // googletest accepts there.
    const char* name;
    const char* text;     // the box's message
    // The path is relative to the served folder, in the form that Served takes.
    std::string moved;    // the served file taken away (empty: none)
    bool corrupt = false; // put back with one byte changed instead
    // When false, the server is first started just before the retry.
    bool serverUp = true; // running while broken
};

// googletest finds this by the argument's type, so it must stay in the same namespace as
// ServerFault. Without it a failing case would be described by the raw bytes of the struct.
void PrintTo(const ServerFault& f, std::ostream* os) {
    *os << f.name;
}

class ServerFailure : public UpdateStage, public ::testing::WithParamInterface<ServerFault> {};

// One body serves the whole fault table: break the server, check the box and the unchanged
// install, repair the server, then confirm and expect a complete update.
TEST_P(ServerFailure, ShowsTheErrorAndItsRetryWorksOnceTheServerIsFixed) {
    const ServerFault& f = GetParam();
    StartServices();
    ReleaseV2();
    std::string oldNotes = Slurp(Folder() + "/" + kChangedId);
    // A place beside the served files on the same file system, so moving the file there and back
    // is a plain rename.
    std::string aside = www + "/aside";
    if (!f.moved.empty()) {
        fs::rename(Served(f.moved), aside);
        if (f.corrupt) {
            std::string bytes = Slurp(aside);
            // XOR with a non-zero value is sure to change the byte. Since the length stays the
            // same, a size check would miss the damage and only the digest can reveal it.
            bytes[bytes.size() / 2] ^= 0x5a; // the same size, another digest
            Write(Served(f.moved), bytes);
        }
    }
    // The port is chosen beforehand because the manager needs the address even when no server is
    // running. The late start below uses the same port, so the retry reaches it under the
    // unchanged address.
    int port = ormektest::UnusedPort();
    if (f.serverUp) ASSERT_TRUE(server.Start(www, port));
    auto outcome = Check(StartManager("http://127.0.0.1:" + std::to_string(port) + "/"));
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), f.text);
    EXPECT_FALSE(outcome->completed);
    // Nothing half-done is trusted: the old notes and the old version stay.
    EXPECT_EQ(Slurp(Folder() + "/" + kChangedId), oldNotes);
    // The version number must stay at 1 after a failure; if it moved to 2 early, a later check
    // would find equal versions and skip the missing files.
    EXPECT_EQ(ReadJson(Folder() + "/VersionInfo.json")["ResVersion"], 1);
    ExpectBundlesMatchTheirList(Folder());

    if (!f.moved.empty()) {
        // In the corrupt case this deletes the damaged copy. In the other cases there is nothing
        // to delete, which fs::remove reports without an error.
        fs::remove(Served(f.moved));
        fs::rename(aside, Served(f.moved));
    }
    if (!f.serverUp) ASSERT_TRUE(server.Start(www, port));
    common->MessageBoxComp->ConfirmButtClick();
    // The same outcome is awaited again: the retry carries on the original check and answers
    // through its callback, so the caller does not start a new one.
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(outcome->completed) << BoxText();
    EXPECT_TRUE(outcome->updated);
    EXPECT_EQ(ReadJson(Folder() + "/VersionInfo.json")["ResVersion"], 2);
    ExpectBundlesMatchTheirList(Folder());
    EXPECT_EQ(TextOf("Game", "Notes", "Release"), "release two");
}

// Failures before any bundle is fetched share one message, while a missing or damaged bundle has
// another. Members left out keep their defaults, so {"VersionFile404", ...} means not corrupt and
// server running. The lambda makes the cases appear under their names instead of numbers.
INSTANTIATE_TEST_SUITE_P(
    VersionManager, ServerFailure,
    ::testing::Values(ServerFault{"ServerDown", "无法访问远程资源服务器", "", false, false},
                      ServerFault{"VersionFile404", "无法访问远程资源服务器", "VersionInfo.json"},
                      ServerFault{"AssetList404", "无法访问远程资源服务器", "AssetInfo.json"},
                      ServerFault{"Bundle404", "资源下载异常!", "game/notes.zyph"},
                      ServerFault{"CorruptBundle", "资源下载异常!", "game/notes.zyph", true}),
    [](const ::testing::TestParamInfo<ServerFault>& info) { return std::string(info.param.name); });

TEST_F(VersionManager, AnInstallThatCannotBeWrittenIsAnErrorWithRetry) {
    StartServices();
    ReleaseV2();
    ASSERT_TRUE(server.Start(www));
    // The install's temporary file cannot be made where a folder of that name stands.
    fs::create_directories(Folder() + "/" + kChangedId + ".tmp/x");
    std::string oldNotes = Slurp(Folder() + "/" + kChangedId);
    auto outcome = Check(StartManager(server.Url()));
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "资源下载异常!");
    // The box shows the same text as for a failed download, so the log entry is what tells the two
    // apart and names the bundle.
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "cannot install " + kChangedId));
    EXPECT_EQ(Slurp(Folder() + "/" + kChangedId), oldNotes);

    // The obstacle must go before the confirm, because the retry writes to the same temporary
    // name.
    fs::remove_all(Folder() + "/" + kChangedId + ".tmp");
    common->MessageBoxComp->ConfirmButtClick();
    ASSERT_TRUE(Settle(outcome));
    ASSERT_TRUE(outcome->completed) << BoxText();
    ExpectBundlesMatchTheirList(Folder());
}

// A server may not name files outside the resource folder.
TEST_F(VersionManager, AServerListWithAnIdOutsideTheResourceFolderIsRefused) {
    StartServices();
    auto v2 = ReleaseV2();
    ASSERT_TRUE(server.Start(www));
    // One manager serves the whole loop, so the test also shows that a refused list does not stop
    // a later check from running.
    auto* m = StartManager(server.Url());
    // The forms are an absolute path, a leading "..", a climb from inside a folder, a backslash
    // and a zero byte. The last needs its explicit length of 17, or the string would end at
    // "game/esc".
    const std::vector<std::string> ids = {"/tmp/escape.zyph", "../escape.zyph",
                                          "game/../../escape.zyph", "game\\escape.zyph",
                                          std::string("game/esc\0ape.zyph", 17)};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // A fresh copy for each id, so the served list holds one bad entry at a time and the
        // refusal can be put down to that entry.
        auto list = v2.assetInfo;
        // The bad entry is a copy of a valid one with another id, so its digest and its other
        // fields give no reason to refuse it.
        auto entry = list["AppResInfo"][kChangedId];
        entry["Id"] = id;
        list["AppResInfo"][id] = entry;
        Write(Served("AssetInfo.json"), list.dump());
        auto outcome = Check(m);
        ASSERT_TRUE(Settle(outcome));
        ASSERT_TRUE(BoxShown());
        EXPECT_EQ(BoxText(), "无法访问远程资源服务器");
        EXPECT_TRUE(t.log().Contains(engine::LogLevel::Warning, "the list is refused"));
        // Closes the box without retrying; otherwise the next round would find this box still open
        // and take it for its own.
        common->MessageBoxComp->CloseButtClick();
    }
    // The served list also holds good entries that differ from the local ones. That no bundle was
    // requested shows the list is refused as a whole, not filtered.
    for (const std::string& log : server.Log())
        EXPECT_EQ(log.find(".zyph"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(root + "/data/escape.zyph"));
    EXPECT_FALSE(fs::exists(root + "/escape.zyph"));
    EXPECT_FALSE(fs::exists("/tmp/escape.zyph"));
    EXPECT_EQ(ReadJson(Folder() + "/VersionInfo.json")["ResVersion"], 1);
}

TEST_F(VersionManager, WithoutStartArgumentsItLogsTheErrorAndTheChecksRefuseToRun) {
    StartServices();
    // The module is started with no arguments, so it has no server address. It still reaches its
    // started state and leaves the refusal to the checks.
    auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<VersionManagerModule>();
    ASSERT_TRUE(RunUntilStarted(m));
    EXPECT_TRUE(t.log().Contains(engine::LogLevel::Error, "VersionManagerModule 启动参数异常"));
    std::vector<bool> results;
    m->StartAppVersionCheck([&](bool updated) { results.push_back(updated); });
    m->StartModuleVersionCheck("Game", [&](bool updated) { results.push_back(updated); });
    // No frame runs between the calls and this line, so both callbacks must have been called
    // directly, once each and with false.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    // The refusal comes before any web request is created.
    EXPECT_EQ(engine::WebRequestPump::InFlight(), 0u);
    EXPECT_FALSE(BoxShown());
}

TEST_F(VersionManager, AnAddressWithoutItsLastSlashStillNamesTheServersFolder) {
    StartServices();
    ReleaseV1();
    ASSERT_TRUE(server.Start(www));
    // Cuts the last character, the slash, from the server's address.
    std::string bare = server.Url().substr(0, server.Url().size() - 1);
    auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<VersionManagerModule>(
        nullptr, {bare.c_str()});
    ASSERT_TRUE(RunUntilStarted(m));
    // The missing slash is put back when the module starts, so addresses can be built by simply
    // appending.
    EXPECT_EQ(m->ResServiceUrl, server.Url());
    // ServerUrl puts the platform folder "Android/" between the address and the id.
    EXPECT_EQ(m->ServerUrl("game/notes.zyph"), server.Url() + "Android/game/notes.zyph");
    auto outcome = Check(m);
    ASSERT_TRUE(Settle(outcome));
    EXPECT_TRUE(outcome->completed);
    EXPECT_EQ(server.Log(), (std::vector<std::string>{"/Android/VersionInfo.json"}));
}

TEST_F(VersionManager, TheModuleCheckUpdatesOneModelsOwnList) {
    StartServices();
    ReleaseV2();
    ASSERT_TRUE(server.Start(www));
    auto* m = StartManager(server.Url());
    // "done" is separate from "updated" because a callback with false would otherwise look like no
    // callback at all.
    bool done = false, updated = false;
    // The model is given as "Game", yet the request below goes to "game/AssetInfo.json": the name
    // is lowered before it becomes a path.
    m->StartModuleVersionCheck("Game", [&](bool u) {
        done = true;
        updated = u;
    });
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return done || BoxShown(); }));
    ASSERT_TRUE(done) << BoxText();
    EXPECT_TRUE(updated);
    // No model list locally: every bundle of the server's game list is fetched.
    EXPECT_EQ(server.Log(),
              (std::vector<std::string>{"/Android/game/AssetInfo.json", "/Android/" + kAddedId,
                                        "/Android/" + kChangedId}));
    auto list = ReadJson(Folder() + "/game/AssetInfo.json");
    // The model's list ends up equal to the server's in full, with nothing merged in, because
    // there was no earlier local list.
    EXPECT_EQ(list, ReadJson(Served("game/AssetInfo.json")));
    // A module check works on the model's list alone; the application's version number stays at 1
    // although newer bundles are now installed.
    EXPECT_EQ(ReadJson(Folder() + "/VersionInfo.json")["ResVersion"], 1) << "no version files";
    EXPECT_EQ(TextOf("Game", "Extra", "Added"), "added in two");
}

TEST_F(VersionManager, AModuleChecksFailedDownloadAsksWithTheCommonBox) {
    StartServices();
    ReleaseV2();
    // Only the changed bundle is taken away, so the version of the list and the other bundle
    // remain available and the failure falls on one file.
    fs::rename(Served(kChangedId), www + "/b.zyph");
    ASSERT_TRUE(server.Start(www));
    auto* m = StartManager(server.Url());
    bool done = false;
    m->StartModuleVersionCheck("game", [&](bool) { done = true; });
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return done || BoxShown(); }));
    ASSERT_TRUE(BoxShown());
    EXPECT_EQ(BoxText(), "资源下载出现错误!");
    // The file goes back before the confirm, since confirming starts the retry.
    fs::rename(www + "/b.zyph", Served(kChangedId));
    common->MessageBoxComp->ConfirmButtClick();
    // The same condition serves again: it would be true at once if the confirm had left the box
    // open, and the check of "done" would then fail.
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return done || BoxShown(); }));
    EXPECT_TRUE(done);
    // The last request is the bundle that had failed, which shows that the retry really asked the
    // server for it again.
    EXPECT_EQ(server.Log().back(), "/Android/" + kChangedId);
}

// A first start with no resources unpacks the packed archive before asking the server; an
// archive that cannot be read is an error whose retry unpacks again.
TEST_F(VersionManager, AFirstStartUnpacksFirstAndAnUnreadableArchiveOffersRetry) {
    auto* r = ormek::Manager_ManagerModel::Instance();
    r->StartModule<ormek::TimerModule>();
    r->StartModule<ormek::CoroutineModule>();
    // The needed modules are started one by one here, because the test wants a start without
    // installed resources. The archive is made later, by BuildArchive, so the first unpack has
    // nothing to read.
    ASSERT_TRUE(RunUntilStarted(r->StartModule<ormek::WebServiceModule>()));
    ReleaseV1();
    ASSERT_TRUE(server.Start(www));
    // The test keeps its own reference, so it can read the recorded reports and call the retry
    // while the module uses the same object.
    auto output = std::make_shared<RecordingOutput>();
    auto outcome = Check(StartManager(server.Url(), output));
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return !output->errors.empty(); }));
    // Comparing the whole vector also rules out a second error for the same failure.
    EXPECT_EQ(output->errors,
              (std::vector<VersionCheckErrorType>{VersionCheckErrorType::ResDownlooadError}));
    ASSERT_FALSE(output->reports.empty());
    EXPECT_EQ(output->reports.front().title, "初次运行解压资源文件");
    EXPECT_EQ(output->reports.front().describe, "开始解压资源文件");
    EXPECT_TRUE(server.Log().empty()) << "nothing is asked of the server before the unpack";

    BuildArchive();
    // Runs the retry recorded with the error, which starts again from the unpack and then carries
    // on to the server check.
    output->retry();
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return outcome->completed; }));
    EXPECT_FALSE(outcome->updated); // the archive is the server's release
    bool unpacked = false;
    for (auto& report : output->reports)
        unpacked = unpacked || (report.title == "初次运行解压资源文件" &&
                                report.describe.rfind("正在解压文件:", 0) == 0);
    EXPECT_TRUE(unpacked);
    EXPECT_TRUE(fs::exists(Folder() + "/" + kChangedId));
    // Once unpacked, the local version equals the served one, so a single request settles the
    // check.
    EXPECT_EQ(server.Log(), (std::vector<std::string>{"/Android/VersionInfo.json"}));
    EXPECT_EQ(output->finished, 1);
}

// The progress reports of a download: the four-value form with the current file's address,
// ending with "下载完毕".
TEST_F(VersionManager, ProgressNamesTheFileBeingFetchedAndEndsWithDownloadFinished) {
    StartServices();
    ReleaseV2();
    ASSERT_TRUE(server.Start(www));
    auto output = std::make_shared<RecordingOutput>();
    auto outcome = Check(StartManager(server.Url(), output));
    ASSERT_TRUE(ormektest::TickUntil(t, [&] { return outcome->completed; }));
    ASSERT_FALSE(output->reports.empty());
    std::vector<std::string> files;
    for (auto& report : output->reports) {
        EXPECT_EQ(report.title, "下载资源文件");
        // A second progress value of 0 or more marks a report about a single file. Reports repeat
        // while a file loads, so an address is kept only when it differs from the last one: A, A,
        // B becomes A, B.
        if (report.progress2 >= 0 && (files.empty() || files.back() != report.describe))
            files.push_back(report.describe);
    }
    EXPECT_EQ(files, (std::vector<std::string>{server.Url() + "Android/" + kAddedId,
                                               server.Url() + "Android/" + kChangedId}));
    EXPECT_EQ(output->reports.back().describe, "下载完毕");
    EXPECT_FLOAT_EQ(output->reports.back().progress1, 1.0f);
    // -1 stands for "no second value", so the closing report is told apart from those that name a
    // file.
    EXPECT_EQ(output->reports.back().progress2, -1);
}

} // namespace
