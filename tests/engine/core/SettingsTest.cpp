/*
 * Checks where a setting's value comes from: an environment variable first, then the loaded file,
 * then the caller's fallback. Settings and the environment are shared by the whole process, so the
 * fixture resets both before and after each test. Tests write their JSON into a scratch folder,
 * load it and look keys up, while LogCapture collects the errors that bad files produce.
 */
#include "engine/core/Settings.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "tests/engine/core/ScratchFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::ScratchFolder;
using test::WriteFileBytes;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("TUOLUO_ARCHIVE_PASSWORD");
        ::unsetenv("TUOLUO_ADS_BANNER_ID");
        // Drops values an earlier test may have loaded, so each test starts with nothing held.
        Settings::Clear();
    }
    void TearDown() override {
        ::unsetenv("TUOLUO_ARCHIVE_PASSWORD");
        ::unsetenv("TUOLUO_ADS_BANNER_ID");
        Settings::Clear();
    }

    std::string Write(const std::string& text) {
        // The counter gives every file its own name, so a test can write several without replacing
        // one it has already loaded.
        std::string path = folder / ("settings" + std::to_string(++files) + ".json");
        WriteFileBytes(path, text);
        return path;
    }

    ScratchFolder folder;
    int files = 0;
};

TEST_F(SettingsTest, FileValuesThenFallbacks) {
    ASSERT_TRUE(Settings::Load(Write(R"({"archive.password": "pw", "ads.banner-id": ""})")));
    EXPECT_EQ(Settings::Get("archive.password", "fallback"), "pw");
    EXPECT_EQ(Settings::Get("ads.banner-id", "fallback"), "");
    EXPECT_EQ(Settings::Get("missing.key", "fallback"), "fallback");
    EXPECT_EQ(Settings::Get("missing.key"), "");
    // Get hides a missing key behind its fallback; Find is the way to tell that the key is not
    // there.
    EXPECT_FALSE(Settings::Find("missing.key").has_value());

    // A second load replaces every value.
    ASSERT_TRUE(Settings::Load(Write(R"({"other": "x"})")));
    EXPECT_FALSE(Settings::Find("archive.password").has_value());
    EXPECT_EQ(Settings::Get("other"), "x");
}

TEST_F(SettingsTest, EnvironmentOverridesTheFile) {
    struct Case {
        const char* key;
        const char* variable;
    };
    // Letters become upper case, digits stay, and dots, dashes, spaces and slashes each turn into
    // an underscore after the common prefix: "Cloud.Url2" ends in CLOUD_URL2 and "a b/c" in A_B_C.
    for (const Case& c : std::vector<Case>{{"archive.password", "TUOLUO_ARCHIVE_PASSWORD"},
                                           {"ads.banner-id", "TUOLUO_ADS_BANNER_ID"},
                                           {"Cloud.Url2", "TUOLUO_CLOUD_URL2"},
                                           {"a b/c", "TUOLUO_A_B_C"}})
        EXPECT_EQ(Settings::EnvironmentName(c.key), c.variable);

    ASSERT_TRUE(Settings::Load(Write(R"({"archive.password": "file", "ads.banner-id": "f"})")));
    ::setenv("TUOLUO_ARCHIVE_PASSWORD", "from-env", 1);
    ::setenv("TUOLUO_ADS_BANNER_ID", "", 1); // set but empty still counts
    // The variable was set after the file was loaded and still wins, so the environment is
    // consulted at lookup and not copied in by Load.
    EXPECT_EQ(Settings::Get("archive.password", "fallback"), "from-env");
    EXPECT_EQ(Settings::Get("ads.banner-id", "fallback"), "");
    ::unsetenv("TUOLUO_ARCHIVE_PASSWORD");
    // Once the variable is gone the file's value shows again: the override never replaced it.
    EXPECT_EQ(Settings::Get("archive.password", "fallback"), "file");
    ::setenv("TUOLUO_ARCHIVE_PASSWORD", "only-env", 1);
    Settings::Load(Write("{}"));
    // A key that exists only in the environment is found as well, though the loaded file is an
    // empty object.
    EXPECT_EQ(Settings::Find("archive.password"), "only-env");
}

TEST_F(SettingsTest, BadFilesAreReportedAndKeepTheValuesHeld) {
    struct Case {
        const char* name;
        std::string text; // empty: no file at all
        std::string message;
    };
    const std::vector<Case> cases = {
        {"trailing comma", "{\n  \"a\": \"1\",\n}\n", "is malformed at line 3, column 1"},
        {"unclosed string", "{\"a\": \"1}", "is malformed at line 1, column 10"},
        {"not json", "password=x", "is malformed at line 1, column 1"},
        {"empty file", " ", "is malformed at line 1, column 2"},
        {"array", R"(["a", "b"])", "must hold one JSON object of string values"},
        {"missing", "", "Cannot read settings file"},
    };
    // Gives the failing loads something to damage; each case checks that this value is still
    // there.
    ASSERT_TRUE(Settings::Load(Write(R"({"kept": "yes"})")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.text.empty() ? folder / "absent.json" : Write(c.text);
        // A new capture for each case, so a message from an earlier file cannot satisfy the
        // checks.
        LogCapture log;
        EXPECT_FALSE(Settings::Load(path));
        EXPECT_TRUE(log.Contains(LogLevel::Error, path)) << path;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        EXPECT_EQ(Settings::Get("kept"), "yes");
    }
}

TEST_F(SettingsTest, NonStringValuesAreSkippedWithAnError) {
    LogCapture log;
    std::string path = Write(R"({"n": 5, "s": "ok", "o": {"x": "y"}})");
    // A value of the wrong type does not fail the load: "n" and "o" are skipped, each with its own
    // error naming the key, and "s" is kept.
    EXPECT_TRUE(Settings::Load(path));
    EXPECT_EQ(Settings::Get("s"), "ok");
    EXPECT_FALSE(Settings::Find("n").has_value());
    EXPECT_FALSE(Settings::Find("o").has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Settings file " + path + ": value of \"n\""));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "value of \"o\" is not a string"));
}

TEST_F(SettingsTest, ShippedFileIsReadOnFirstLookup) {
    // The build copies content/App/settings.json into build/data.
    EXPECT_EQ(Settings::DefaultPath(), Application::dataPath() + "/settings.json");
    LogCapture log;
    // Nothing has called Load since SetUp cleared the settings, so this lookup itself has to read
    // the default file.
    EXPECT_EQ(Settings::Get("archive.password"), "tekoru5mz");
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    // Clearing also makes the next lookup read the default file again, this time from the new data
    // path. Without it the values already held would answer.
    Settings::Clear();
    Application::SetDataPath(folder.path());
    WriteFileBytes(folder / "settings.json", R"({"archive.password": "elsewhere"})");
    EXPECT_EQ(Settings::Get("archive.password"), "elsewhere");
    // The data path outlives this test but the scratch folder does not, so it must not stay
    // pointed there.
    Application::SetDataPath("");
}

} // namespace
} // namespace engine
