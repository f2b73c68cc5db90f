/*
 * Pins the values that AppConfig gives the rest of the program: its defaults, the archive password
 * and the folders derived from the persistent data path. The password and folder tests change
 * process-wide state, an environment variable and the data path, and each changes it again before
 * it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "ormek/AppConfig.h"

using namespace ormek;

TEST(AppConfig, DefaultsAndEnumerationValues) {
    EXPECT_FALSE(AppConfig::IsOpenVersionCheck);
    EXPECT_EQ(AppConfig::AppResModel, AppResModel::debug);
    EXPECT_EQ(AppConfig::TargetPlatform, AppPlatform::Windows);
    EXPECT_EQ(AppConfig::ResFileSuffix, ".zyph");
    // These are C strings, so their text is compared; EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(AppConfig::mApplogAddress, "Log");
    EXPECT_STREQ(AppConfig::mAppExternalAddress, "AppResources");
    EXPECT_STREQ(AppConfig::mAppResourcesTemp, "AppResourcesTemp");
    // The numbers themselves are fixed here, so reordering the enumerators fails the test.
    EXPECT_EQ(int(AppResModel::release), 1);
    EXPECT_EQ(int(AppPlatform::IOS), 0);
    EXPECT_EQ(int(AppPlatform::Android), 1);
    EXPECT_EQ(int(AppPlatform::Windows), 2);
}

// The shipped settings file holds the archive password; the environment overrides it.
TEST(AppConfig, ArchivePasswordIsADeploymentSetting) {
    EXPECT_EQ(AppConfig::ResZipPassword(), "tekoru5mz");
    ::setenv("TUOLUO_ARCHIVE_PASSWORD", "other", 1);
    // The same call gives a new answer once the variable is set, so the password must be looked up
    // on each call and not kept from the first.
    EXPECT_EQ(AppConfig::ResZipPassword(), "other");
    ::unsetenv("TUOLUO_ARCHIVE_PASSWORD");
}

TEST(AppConfig, FoldersLieUnderThePersistentDataFolder) {
    auto root = std::filesystem::temp_directory_path() / "tuoluo-appconfig-test";
    engine::Application::SetPersistentDataPath(root.string());
    // The folders are compared with what Application and PlatformRoot report, not with root, so
    // only their relation to each other is tested.
    EXPECT_EQ(AppConfig::PlatformRoot(), engine::Application::persistentDataPath());
    EXPECT_EQ(AppConfig::AppAssetBundleAddress(),
              (std::filesystem::path(AppConfig::PlatformRoot()) / "AppResources").string());
    EXPECT_EQ(AppConfig::AppAssetBundleTemp(),
              (std::filesystem::path(AppConfig::PlatformRoot()) / "AppResourcesTemp").string());
    EXPECT_EQ(AppConfig::AppLogAddress(),
              (std::filesystem::path(AppConfig::PlatformRoot()) / "Log").string());
    EXPECT_EQ(AppConfig::GetstreamingAssetsPath(), engine::Application::streamingAssetsPath());
    // Moves the path off the test folder before that folder is deleted.
    engine::Application::SetPersistentDataPath("");
    std::filesystem::remove_all(root);
}
