/*
 * Derives the application's folders from the engine's data paths on each call, without caching,
 * and puts the settings back to their defaults.
 */
#include "ormek/AppConfig.h"

#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Settings.h"

namespace ormek {
namespace {

// The path type adds the separator only where needed: "/data" and "/data/" both give "/data/Log".
std::string Join(const std::string& folder, const char* name) {
    return (std::filesystem::path(folder) / name).string();
}

} // namespace

std::string AppConfig::ResZipPassword() {
    return engine::Settings::Get("archive.password", "tekoru5mz");
}

std::string AppConfig::PlatformRoot() {
    return engine::Application::persistentDataPath();
}

std::string AppConfig::GetstreamingAssetsPath() {
    return engine::Application::streamingAssetsPath();
}

std::string AppConfig::AppLogAddress() {
    return Join(PlatformRoot(), mApplogAddress);
}

std::string AppConfig::AppAssetBundleTemp() {
    return Join(PlatformRoot(), mAppResourcesTemp);
}

std::string AppConfig::AppAssetBundleAddress() {
    return Join(PlatformRoot(), mAppExternalAddress);
}

// These values repeat the initialisers in the header, so a changed default has to be changed in
// both places.
void AppConfig::Reset() {
    IsOpenVersionCheck = false;
    AppResModel = ::ormek::AppResModel::debug;
    TargetPlatform = AppPlatform::Windows;
    ResFileSuffix = ".zyph";
}

} // namespace ormek
