#pragma once
// The resource build: content/<Model>/<Bundle>/... -> <out>/<model>/<bundle>.zyph, the asset
// list "AssetInfo.json", the version file "VersionInfo.json", and the password-protected
// archive of all three (Res.zip). See docs/bundle-format.md.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace resbuild {

struct Options {
    std::string contentDir;
    std::string outDir;
    std::string archivePath; // empty: no archive
    std::string password;    // empty: entries are not encrypted
    std::string appVersion;  // "0.1.0"; its leading number becomes "ProVersion"
};

struct BuiltBundle {
    std::string id;    // "game/prefab.zyph"
    std::string model; // "game"
    std::string file;  // absolute path of the written bundle
    uint64_t bytes = 0;
    std::string md5;
    std::vector<std::string> dependencies;
    std::vector<std::string> assets;
};

struct Result {
    std::vector<BuiltBundle> bundles; // sorted by id
    nlohmann::json assetInfo;
    nlohmann::json versionInfo;
};

// Runs the whole build. False with ERROR naming the file at fault; nothing is half-written
// into the archive (it is moved into place only when complete).
bool Build(const Options& options, Result* result, std::string* error);

// The bundle id of a model and bundle folder: lower case, "model/bundle.zyph".
std::string BundleId(std::string_view model, std::string_view bundle);
// A dependency as written in _bundle.json ("Common/Shader" or "common/shader.zyph") as an id.
std::string NormaliseDependency(std::string_view dependency);
// The asset list's size unit: bytes / 1204, in single precision (what the downloader divides
// by), so the downloaded byte count over 1204 equals it exactly at the end.
float SizeUnits(uint64_t bytes);
// The leading decimal number of a version text: "0.1.0" -> 0.1, "1.2" -> 1.2, "3" -> 3.
double VersionNumber(std::string_view text);

inline constexpr const char* kSuffix = ".zyph";

} // namespace resbuild
