// Analytics writes JSON lines in the data folder and, with a server, uploads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "sdk/firebase/FirebaseAnalytics.h"
#include "tests/sdk/support/CloudBackendStage.h"

using namespace firebase::analytics;
using nlohmann::json;

namespace {

// Each line is parsed as a JSON document of its own, so a half-written or malformed line makes
// json::parse throw and fails the calling test. A missing file gives an empty vector, because
// getline fails at once.
std::vector<json> Lines(const std::string& path) {
    std::vector<json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(json::parse(line));
    return out;
}

// The binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The user id and the property are set before the first event, because the loop at the end expects
// both on every line, the first included.
TEST(FirebaseAnalytics, EveryLogEventFormWritesOneLineWithItsParameters) {
    sdktest::CloudBackendStage stage("local");
    FirebaseAnalytics::SetUserId("user-7");
    FirebaseAnalytics::SetUserProperty("nation", "51");
    FirebaseAnalytics::LogEvent("start");
    FirebaseAnalytics::LogEvent("kills", "count", 3);
    // 5000000000 is above 2147483647, the largest signed 32-bit value, so a narrowing anywhere on
    // the way to the file would show here.
    FirebaseAnalytics::LogEvent("coins", "total", 5000000000L);
    FirebaseAnalytics::LogEvent("ratio", "value", 0.25);
    FirebaseAnalytics::LogEvent("arena", "name", std::string("ice"));
    FirebaseAnalytics::LogEvent("battle", {Parameter("won", 1), Parameter("map", "lava")});
    FirebaseAnalytics::FlushForTesting();

    std::string path = FirebaseAnalytics::LogFilePath();
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::path(stage.Options().DataFolder) / "analytics");
    auto lines = Lines(path);
    // This has to stop the test on a mismatch: the loop below indexes lines by the position of the
    // case.
    ASSERT_EQ(lines.size(), 6u);
    struct Case {
        const char* name;
        json params;
    };
    // The rows stand in the order of the LogEvent calls above, and a new call needs its row at the
    // same place. An event without parameters still has to carry an empty object, not null.
    std::vector<Case> cases{{"start", json::object()},
                            {"kills", {{"count", 3}}},
                            {"coins", {{"total", 5000000000LL}}},
                            {"ratio", {{"value", 0.25}}},
                            {"arena", {{"name", "ice"}}},
                            {"battle", {{"won", 1}, {"map", "lava"}}}};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(lines[i]["name"], cases[i].name);
        EXPECT_EQ(lines[i]["params"], cases[i].params);
        EXPECT_EQ(lines[i]["userId"], "user-7");
        EXPECT_EQ(lines[i]["userProperties"]["nation"], "51");
        EXPECT_EQ(lines[i]["installId"], FirebaseAnalytics::AppInstanceId());
    }
}

// An event logged while collection is off is dropped, not held back: after switching on again only
// the later one is in the file.
TEST(FirebaseAnalytics, NothingIsWrittenWhileCollectionIsOff) {
    sdktest::CloudBackendStage stage("local");
    FirebaseAnalytics::SetAnalyticsCollectionEnabled(false);
    FirebaseAnalytics::LogEvent("hidden");
    FirebaseAnalytics::SetAnalyticsCollectionEnabled(true);
    FirebaseAnalytics::LogEvent("shown");
    FirebaseAnalytics::FlushForTesting();
    auto lines = Lines(FirebaseAnalytics::LogFilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "shown");
}

TEST(FirebaseAnalytics, ResetForgetsTheUserAndTheStoredEvents) {
    sdktest::CloudBackendStage stage("local");
    FirebaseAnalytics::SetUserId("user-7");
    FirebaseAnalytics::LogEvent("before");
    // Flushing first puts "before" into the file, so the reset has to clear stored events and not
    // just waiting ones.
    FirebaseAnalytics::FlushForTesting();
    std::string oldId = FirebaseAnalytics::AppInstanceId();
    FirebaseAnalytics::ResetAnalyticsData();
    FirebaseAnalytics::LogEvent("after");
    FirebaseAnalytics::FlushForTesting();
    // The path is asked for again after the reset. One line means "before" is gone, and the
    // missing userId shows that the reset reached the user as well.
    auto lines = Lines(FirebaseAnalytics::LogFilePath());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["name"], "after");
    EXPECT_FALSE(lines[0].contains("userId"));
    EXPECT_NE(FirebaseAnalytics::AppInstanceId(), oldId);
}

TEST(FirebaseAnalytics, WithAServerTheLogIsUploadedInBatches) {
    sdktest::CloudBackendStage stage("remote");
    for (int i = 0; i < 600; ++i)
        FirebaseAnalytics::LogEvent("tick", "i", i); // two batches
    FirebaseAnalytics::FlushForTesting();
    std::string log = FirebaseAnalytics::LogFilePath();
    // The offset file lies beside the log and holds a byte count in decimal with nothing after it,
    // since its whole content is compared with the log's size as text.
    std::string offset = ReadAll(std::filesystem::path(log).parent_path() / "upload.offset");
    EXPECT_EQ(offset, std::to_string(std::filesystem::file_size(log)))
        << "every line was taken by the server";
    EXPECT_EQ(Lines(log).size(), 600u) << "the local log keeps what was sent";
}

TEST(FirebaseAnalytics, UnreachableServerKeepsTheEventsForLater) {
    // The app is set up by hand because this case needs an address where no server answers. It
    // takes the default name, as the static analytics calls name no app.
    cloud::testing::TempDir scratch("tuoluo-sdk-");
    firebase::AppOptions options;
    options.CloudUrl = "http://127.0.0.1:1/";
    options.DataFolder = scratch.path();
    firebase::FirebaseApp::Create(options, firebase::FirebaseApp::kDefaultAppName);
    FirebaseAnalytics::LogEvent("kept");
    FirebaseAnalytics::FlushForTesting();
    std::string log = FirebaseAnalytics::LogFilePath();
    EXPECT_EQ(Lines(log).size(), 1u);
    // The offset file must not appear at all after a failed upload, while the event stays in the
    // local log.
    EXPECT_FALSE(
        std::filesystem::exists(std::filesystem::path(log).parent_path() / "upload.offset"));
}

TEST(FirebaseAnalytics, InactivityLongerThanTheTimeoutStartsANewSession) {
    sdktest::CloudBackendStage stage("local");
    FirebaseAnalytics::SetSessionTimeoutDuration(std::chrono::minutes(30));
    FirebaseAnalytics::LogEvent("a");
    // Both pauses last 1100 ms and only the timeout differs: 1100 ms is well within 30 minutes,
    // but more than the 500 ms set before the second pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    FirebaseAnalytics::LogEvent("b"); // within the half hour: the same session
    FirebaseAnalytics::SetSessionTimeoutDuration(std::chrono::milliseconds(500));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    FirebaseAnalytics::LogEvent("c"); // idle past the timeout: a new one
    FirebaseAnalytics::FlushForTesting();
    auto lines = Lines(FirebaseAnalytics::LogFilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["sessionId"], lines[1]["sessionId"]);
    EXPECT_NE(lines[1]["sessionId"], lines[2]["sessionId"]);
}
