#pragma once
// The application configuration: settings that the entry component copies in at start-up,
// the archive settings, and the folders derived from the platform root.
#include "ormek/data/EnumNames.h"
#include <cstdint>
#include <string>

namespace ormek {

enum class AppResModel : int32_t { debug = 0, release = 1 };
enum class AppPlatform : int32_t { IOS = 0, Android = 1, Windows = 2 };
ORMEK_ENUM_NAMES(AppResModel, debug, release)
ORMEK_ENUM_NAMES(AppPlatform, IOS, Android, Windows)

class AppConfig {
public:
    // Copied from the entry component (Main::SetConfig).
    inline static bool IsOpenVersionCheck = false;
    // In release, bundle and asset names are lower-cased before lookup.
    inline static ::ormek::AppResModel AppResModel = ::ormek::AppResModel::debug;
    // For the version manager's server layout; set to Android at start-up.
    inline static AppPlatform TargetPlatform = AppPlatform::Windows;
    // Suffix of packed resource files.
    inline static std::string ResFileSuffix = ".zyph";

    static constexpr const char* mApplogAddress = "Log";
    static constexpr const char* mAppExternalAddress = "AppResources";
    static constexpr const char* mAppResourcesTemp = "AppResourcesTemp";

    // Password of the packed resource archive: the deployment setting "archive.password"
    // (settings file, or the TUOLUO_ARCHIVE_PASSWORD environment variable).
    static std::string ResZipPassword();

    // Computed on every read. The platform root is the writable per-user data folder
    // (engine::Application::persistentDataPath) on every platform this game builds for.
    static std::string PlatformRoot();
    static std::string GetstreamingAssetsPath();
    static std::string AppLogAddress();         // PlatformRoot/Log
    static std::string AppAssetBundleTemp();    // PlatformRoot/AppResourcesTemp
    static std::string AppAssetBundleAddress(); // PlatformRoot/AppResources

    // For tests: every setting back to its default.
    static void Reset();
};

} // namespace ormek
