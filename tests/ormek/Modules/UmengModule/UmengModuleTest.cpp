// The analytics module over the real SDK: each operation's JSON line in the player's data
// folder, the SDK log per build, the rotating log, and uploads to a local peer that speaks the
// cloud server's analytics endpoint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/testing/TestEngine.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/UmengModule/UmengModule.h"
#include "sdk/umeng/UmengAnalytics.h"
#include "tests/engine/net/PeerProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;
using ormek::UmengModule;

namespace {

// Files are read in name order, which is the order of writing because their numbers are padded
// with zeros. A line that does not parse fails the test but is skipped, so the remaining lines can
// still be compared. The folder has to exist, or the directory iterator throws.
std::vector<json> ReadLines(const fs::path& folder) {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".jsonl") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<json> lines;
    for (auto& f : files) {
        std::ifstream in(f);
        std::string line;
        while (std::getline(in, line)) {
            auto j = json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << f << ": " << line;
            if (!j.is_discarded()) lines.push_back(j);
        }
    }
    return lines;
}

// Returns an empty string if the command cannot be started. Callers pass the result to
// json::parse, which throws on empty text, so a missing answer fails the test. The time limit
// keeps a silent peer from hanging the run.
std::string Fetch(const std::string& url) {
    std::string command = "curl -s --max-time 10 '" + url + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    ::pclose(p);
    return out;
}

// Python runs unbuffered so that the port line arrives at once instead of waiting in a pipe
// buffer. With busy at 1, the first upload is answered with 429 and the next one is accepted.
bool StartAnalyticsPeer(engine::testing::PeerProcess& peer, int busy = 0) {
    return peer.Start(
        {"python3", "-u",
         std::string(TUOLUO_SOURCE_DIR) + "/tests/ormek/Modules/UmengModule/analytics_peer.py",
         "--busy", std::to_string(busy)},
        [](const std::string& line) {
            // For "PORT 8123" the prefix matches at index 0 and the text after its five characters
            // gives 8123. Other lines give 0.
            return line.rfind("PORT ", 0) == 0 ? std::atoi(line.c_str() + 5) : 0;
        });
}

class UmengFixture : public ::testing::Test {
protected:
    fs::path data;
    // Stays null in tests that drive the SDK directly, so only tests that call StartModule may use
    // it.
    std::unique_ptr<engine::TestEngine> t;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so it needs a writable string. Each test
        // gets a new folder and sees no lines from another one. The cloud address is cleared as
        // well, so uploads happen only where a test sets one up.
        std::string pattern = (fs::temp_directory_path() / "tuoluo-umeng-XXXXXX").string();
        data = ::mkdtemp(pattern.data());
        engine::Application::SetPersistentDataPath(data.string());
        ::unsetenv("TUOLUO_CLOUD_URL");
    }
    void TearDown() override {
        // The SDK is reached through static calls and outlives the fixture, so it is stopped
        // first. Otherwise it could still be writing to the folder when that is deleted.
        umeng::Analytics::Shutdown();
        t.reset();
        engine::Application::SetPersistentDataPath("");
        fs::remove_all(data);
    }
    // The engine is created here and not in SetUp, so a test can set environment variables before
    // anything starts. The state is checked with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    UmengModule* StartModule() {
        t = std::make_unique<engine::TestEngine>();
        auto* m = ormek::Manager_ManagerModel::Instance()->StartModule<UmengModule>();
        t->RunFrames(2);
        EXPECT_EQ(m->State, ormek::ModelBaseState::Start);
        return m;
    }
    fs::path Folder() const { return data / "analytics"; }
};

using UmengModuleTest = UmengFixture;

TEST_F(UmengModuleTest, EveryOperationWritesOneJsonLineHoldingWhatItWasPassed) {
    UmengModule* umeng = StartModule();
    umeng->Event("open_shop");
    UmengModule::Event("tap", "play");
    UmengModule::Event("battle", ormek::UmengAttributes{{"arena", "3"}, {"mode", "solo"}});
    UmengModule::Event("kills", ormek::UmengAttributes{{"top", "Rex"}}, 4);
    UmengModule::PageBegin("Home");
    UmengModule::PageEnd("Home");
    UmengModule::PageEnd("Never");
    UmengModule::SetUserLevel(7);
    UmengModule::StartLevel("arena-3");
    UmengModule::FinishLevel("arena-3");
    UmengModule::FailLevel("arena-4");
    UmengModule::Pay(4.99, ormek::PaySource::Paypal, 500);
    UmengModule::Pay(1.5, 12, 100);
    UmengModule::Pay(9.99, ormek::PaySource::AppStore, "top_rex", 1, 9.99);
    UmengModule::Buy("bomb", 2, 150);
    UmengModule::Use("bomb", 1, 150);
    UmengModule::Bonus(20, ormek::BonusSource::PlayerGift);
    UmengModule::Bonus("bomb", 1, 150, ormek::BonusSource::Source3);
    UmengModule::ProfileSignIn("u-42", "google.com");
    UmengModule::ProfileSignOff();
    // The folder is read only after this wait, so that pending lines have reached the files.
    umeng::Analytics::WaitIdle();

    std::vector<json> lines = ReadLines(Folder());
    ASSERT_EQ(lines.size(), 21u); // the start line, then one per call
    EXPECT_EQ(lines[0]["op"], "Start");
    EXPECT_EQ(lines[0]["channel"], "umeng");
    // The named sources are expected as plain numbers, such as 8 for Paypal. Whole numbers and
    // floating-point ones compare equal in this JSON library, so 500 would also match 500.0.
    const std::vector<json> want = {
        {{"op", "Event"}, {"eventId", "open_shop"}},
        {{"op", "Event"}, {"eventId", "tap"}, {"label", "play"}},
        {{"op", "Event"},
         {"eventId", "battle"},
         {"attributes", {{"arena", "3"}, {"mode", "solo"}}}},
        {{"op", "Event"}, {"eventId", "kills"}, {"attributes", {{"top", "Rex"}}}, {"value", 4}},
        {{"op", "PageBegin"}, {"pageName", "Home"}},
        {{"op", "PageEnd"}, {"pageName", "Home"}},
        {{"op", "PageEnd"}, {"pageName", "Never"}},
        {{"op", "SetUserLevel"}, {"level", 7}},
        {{"op", "StartLevel"}, {"level", "arena-3"}},
        {{"op", "FinishLevel"}, {"level", "arena-3"}},
        {{"op", "FailLevel"}, {"level", "arena-4"}},
        {{"op", "Pay"}, {"cash", 4.99}, {"source", 8}, {"coin", 500.0}},
        {{"op", "Pay"}, {"cash", 1.5}, {"source", 12}, {"coin", 100.0}},
        {{"op", "Pay"},
         {"cash", 9.99},
         {"source", 1},
         {"item", "top_rex"},
         {"amount", 1},
         {"price", 9.99}},
        {{"op", "Buy"}, {"item", "bomb"}, {"amount", 2}, {"price", 150.0}},
        {{"op", "Use"}, {"item", "bomb"}, {"amount", 1}, {"price", 150.0}},
        {{"op", "Bonus"}, {"coin", 20.0}, {"source", 1}},
        {{"op", "Bonus"}, {"item", "bomb"}, {"amount", 1}, {"price", 150.0}, {"source", 3}},
        {{"op", "ProfileSignIn"}, {"userId", "u-42"}, {"provider", "google.com"}},
        {{"op", "ProfileSignOff"}},
    };
    // The start line supplies the first number to compare with. Sequence numbers must rise from
    // line to line, but gaps are accepted.
    int64_t lastSeq = lines[0]["seq"];
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].dump());
        json got = lines[i + 1];
        EXPECT_GT(got["seq"].get<int64_t>(), lastSeq);
        lastSeq = got["seq"];
        EXPECT_GT(got["ts"].get<int64_t>(), 1700000000000);
        bool timed = got.contains("seconds");
        if (timed) EXPECT_GE(got["seconds"].get<double>(), 0.0);
        // The fields that differ from run to run are taken out, and then the whole object is
        // compared, so an unexpected extra field fails too. Erasing "seconds" does nothing where
        // it is absent.
        got.erase("seq");
        got.erase("ts");
        got.erase("seconds");
        EXPECT_EQ(got, want[i]);
        // Page and level ends carry their time when they were begun.
        std::string op = want[i]["op"];
        // "Home" and "arena-3" were begun earlier and carry a time. The page "Never" and the
        // failed "arena-4" were not, so their lines must have no "seconds" at all.
        bool begun = (op == "PageEnd" && want[i]["pageName"] == "Home") || op == "FinishLevel";
        EXPECT_EQ(timed, begun);
    }
    // Attributes keep the caller's order.
    EXPECT_EQ(lines[3]["attributes"].dump(), R"({"arena":"3","mode":"solo"})");
}

TEST_F(UmengModuleTest, PayWithAnIntegerSourcePassesItThroughUnchanged) {
    StartModule();
    // Zero, a negative value and a large one are included to show that the integer overload
    // neither clamps nor rejects.
    const int sources[] = {1, 30, 0, 31, -5, 1000};
    for (int s : sources)
        UmengModule::Pay(2.0, s, 20);
    umeng::Analytics::WaitIdle();
    auto lines = ReadLines(Folder());
    ASSERT_EQ(lines.size(), 1 + std::size(sources));
    for (size_t i = 0; i < std::size(sources); ++i)
        EXPECT_EQ(lines[i + 1]["source"], sources[i]);
}

TEST_F(UmengModuleTest, TheSdkLogIsOnInDebugBuildsAndOffInRelease) {
    StartModule();
#ifdef NDEBUG
    // The branch follows the NDEBUG setting of this test file, so the module has to be built with
    // the same setting.
    EXPECT_FALSE(umeng::Analytics::LogEnabled());
#else
    EXPECT_TRUE(umeng::Analytics::LogEnabled());
#endif
    // Set explicitly, so the rest of the test runs alike in both builds.
    umeng::Analytics::SetLogEnabled(true);
    UmengModule::StartLevel("logged");
    // The searched text ends before the closing brace, so fields written after the level do not
    // matter.
    EXPECT_TRUE(t->log().Contains(R"([umeng] {"op":"StartLevel","level":"logged")"));
    umeng::Analytics::SetLogEnabled(false);
    UmengModule::StartLevel("quiet");
    EXPECT_FALSE(t->log().Contains("quiet"));
    umeng::Analytics::WaitIdle();
    // The three lines are the start, "logged" and "quiet".
    EXPECT_EQ(ReadLines(Folder()).size(), 3u); // written either way
}

TEST_F(UmengModuleTest, WithoutACloudServerNothingIsUploaded) {
    StartModule();
    UmengModule::Buy("bomb", 1, 150);
    umeng::Analytics::UploadNow();
    umeng::Analytics::WaitIdle();
    // No attempts means that no request was even tried, which differs from a request that failed.
    EXPECT_EQ(umeng::Analytics::LastUpload().attempts, 0);
}

TEST_F(UmengModuleTest, LinesAreUploadedInBatchesOfAtMost500ToTheCloudServer) {
    engine::testing::PeerProcess peer;
    ASSERT_TRUE(StartAnalyticsPeer(peer));
    ::setenv("TUOLUO_CLOUD_URL", peer.Url("/").c_str(), 1);
    ::setenv("TUOLUO_ANALYTICS_UPLOAD_INTERVAL", "86400", 1); // only when asked here
    StartModule();
    for (int i = 0; i < 1100; ++i)
        UmengModule::Event("e", std::to_string(i));
    // The first wait lets all lines be written before the upload is asked for, and the second lets
    // the upload finish before its report is read.
    umeng::Analytics::WaitIdle();
    umeng::Analytics::UploadNow();
    umeng::Analytics::WaitIdle();
    ::unsetenv("TUOLUO_ANALYTICS_UPLOAD_INTERVAL");

    auto report = umeng::Analytics::LastUpload();
    EXPECT_EQ(report.lastStatus, 200) << report.lastError;
    // The start line and 1100 events. The count has to include batches that went out before
    // UploadNow.
    EXPECT_EQ(report.uploaded, 1101);
    // Full batches of 50 (the shipped setting) may have gone while the lines were written;
    // whatever went, no request carries more than 500 events.
    json bodies = json::parse(Fetch(peer.Url("/received")));
    // 1101 events at no more than 500 each need at least three requests: 500, 500 and 101.
    ASSERT_GE(bodies.size(), 3u);
    // The number of requests depends on timing, so it is remembered here and the later check asks
    // for exactly one more.
    size_t before = bodies.size();
    std::vector<json> sent;
    for (auto& b : bodies) {
        EXPECT_EQ(b["source"], "umeng");
        EXPECT_EQ(b["installId"], umeng::Analytics::InstallId());
        EXPECT_LE(b["events"].size(), 500u);
        for (auto& e : b["events"])
            sent.push_back(e);
    }
    EXPECT_EQ(sent, ReadLines(Folder())); // every line once, in order
    EXPECT_EQ(umeng::Analytics::InstallId().size(), 36u);

    // Uploaded lines are not sent again.
    UmengModule::Use("bomb", 1, 150);
    umeng::Analytics::UploadNow();
    umeng::Analytics::WaitIdle();
    bodies = json::parse(Fetch(peer.Url("/received")));
    ASSERT_EQ(bodies.size(), before + 1);
    ASSERT_EQ(bodies.back()["events"].size(), 1u);
    EXPECT_EQ(bodies.back()["events"][0]["op"], "Use");
}

TEST_F(UmengModuleTest, ARateLimitedUploadKeepsItsBatchForTheNextTry) {
    engine::testing::PeerProcess peer;
    ASSERT_TRUE(StartAnalyticsPeer(peer, 1));
    ::setenv("TUOLUO_CLOUD_URL", peer.Url("").c_str(), 1); // without the trailing slash
    StartModule();
    UmengModule::StartLevel("arena-1");
    UmengModule::FailLevel("arena-1");
    umeng::Analytics::UploadNow();
    umeng::Analytics::WaitIdle();
    EXPECT_EQ(umeng::Analytics::LastUpload().lastStatus, 429);
    // The peer does not list the batch it refused, so the single body found later comes from the
    // second try.
    EXPECT_EQ(json::parse(Fetch(peer.Url("/received"))).size(), 0u);

    umeng::Analytics::UploadNow();
    umeng::Analytics::WaitIdle();
    EXPECT_EQ(umeng::Analytics::LastUpload().lastStatus, 200);
    json bodies = json::parse(Fetch(peer.Url("/received")));
    ASSERT_EQ(bodies.size(), 1u);
    // The start line and both level calls arrive together, so the refusal lost nothing and split
    // nothing.
    ASSERT_EQ(bodies[0]["events"].size(), 3u);
    EXPECT_EQ(bodies[0]["events"][2]["op"], "FailLevel");
}

TEST_F(UmengModuleTest, UploadsGoOnFromWhereTheLastRunStopped) {
    engine::testing::PeerProcess peer;
    ASSERT_TRUE(StartAnalyticsPeer(peer));
    // The SDK is used without the module, so that two runs can follow each other in one test. Both
    // use the same folder and options, and the upload position and install id must survive
    // Shutdown.
    umeng::AnalyticsOptions options{(data / "analytics").string(), peer.Url("/")};
    options.uploadInterval = 86400;
    umeng::Analytics::Start("k", "umeng", options);
    umeng::Analytics::Event("first");
    umeng::Analytics::UploadNow();
    umeng::Analytics::WaitIdle();
    umeng::Analytics::Event("offline"); // written, not yet sent
    umeng::Analytics::Shutdown();

    umeng::Analytics::Start("k", "umeng", options); // the next run
    umeng::Analytics::UploadNow();
    umeng::Analytics::WaitIdle();
    json bodies = json::parse(Fetch(peer.Url("/received")));
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0]["installId"], bodies[1]["installId"]);
    // Shutdown itself sends nothing, so "offline" is still waiting. "first" and the first start
    // line must not appear again.
    ASSERT_EQ(bodies[1]["events"].size(), 2u); // "offline", then the second run's start
    EXPECT_EQ(bodies[1]["events"][0]["eventId"], "offline");
}

TEST_F(UmengModuleTest, TheLogRotatesKeepsItsNewestFilesAndSurvivesATornLine) {
    // Nothing has started yet, so the test has to create the folder before it can plant the old
    // file.
    fs::create_directories(Folder());
    // A previous run crashed in the middle of a line.
    std::ofstream(Folder() / "umeng-000001.jsonl") << R"({"op":"Event","eventId":"ok"})"
                                                   << "\n"
                                                   << R"({"op":"Ev)";
    umeng::AnalyticsOptions options{Folder().string(), ""};
    options.rotateBytes = 2048;
    options.keepFiles = 3;
    umeng::Analytics::Start("k", "umeng", options);
    umeng::Analytics::Event("after-crash");
    umeng::Analytics::WaitIdle();
    {
        // The file is read as raw text, because ReadLines would report the torn line as a failure.
        // The SDK continues the old file, so it has to end the torn line before adding its own.
        std::ifstream in(Folder() / "umeng-000001.jsonl");
        std::vector<std::string> got;
        for (std::string line; std::getline(in, line);)
            got.push_back(line);
        ASSERT_EQ(got.size(), 4u); // the torn line stays alone; the new ones follow whole
        EXPECT_EQ(got[1], R"({"op":"Ev)");
        EXPECT_EQ(json::parse(got[2])["op"], "Start");
        EXPECT_EQ(json::parse(got[3])["eventId"], "after-crash");
    }
    // 400 lines of more than 60 bytes make over 24000 bytes, far beyond the 6144 that three files
    // of 2048 hold, so old files must be dropped.
    for (int i = 0; i < 400; ++i)
        umeng::Analytics::Event("fill", std::to_string(i));
    umeng::Analytics::WaitIdle();
    int files = 0;
    for (auto& e : fs::directory_iterator(Folder()))
        if (e.path().extension() == ".jsonl") {
            ++files;
            // The allowance of 200 bytes leaves room for the line that crosses the limit.
            EXPECT_LE(fs::file_size(e.path()), 2048u + 200u);
        }
    EXPECT_EQ(files, 3);
    // The oldest file went first, and the torn line with it.
    EXPECT_FALSE(fs::exists(Folder() / "umeng-000001.jsonl"));
    // The lambda runs at once. Parsing here throws on a broken line, so a record split between two
    // files would fail the test. The files come in no particular order, which does not matter for
    // this check.
    auto lines = [&] {
        std::vector<json> out;
        for (auto& e : fs::directory_iterator(Folder()))
            if (e.path().extension() == ".jsonl") {
                std::ifstream in(e.path());
                std::string line;
                while (std::getline(in, line))
                    out.push_back(json::parse(line)); // every kept line is whole
            }
        return out;
    }();
    EXPECT_FALSE(lines.empty());
}

} // namespace
