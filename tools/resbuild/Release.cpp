/*
 * Copies a finished build into the folder tree of one platform, one file at a time through
 * Replace. The bundles come first, then an asset list per model, then the full list and last the
 * version file; the first failure stops the sequence, and files already replaced stay replaced.
 */
#include "tools/resbuild/Release.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace fs = std::filesystem;

namespace resbuild {

namespace {

bool Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// PATH gets BYTES through a temporary file beside it and a rename.
bool Replace(const fs::path& path, const std::string& bytes, std::string* error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return Fail(error, path.parent_path().string() + ": cannot create: " + ec.message());
    fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so a full disk shows up in the check below and the
        // half-written temporary file is removed.
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            return Fail(error, temp.string() + ": cannot write the file");
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return Fail(error, path.string() + ": cannot replace the file: " + ec.message());
    }
    return true;
}

std::string Dump(const nlohmann::json& j) {
    return j.dump(2) + "\n";
}

} // namespace

bool IsReleasePlatform(const std::string& platform) {
    return platform == "IOS" || platform == "Android" || platform == "Windows";
}

bool WriteRelease(const Result& built, const std::string& www, const std::string& platform,
                  std::string* error) {
    // The name becomes a folder under www, so only the known spellings get through; the comparison
    // is case-sensitive.
    if (!IsReleasePlatform(platform))
        return Fail(error, "'" + platform + "' is not a platform (IOS, Android or Windows)");
    fs::path root = fs::path(www) / platform;
    for (const BuiltBundle& b : built.bundles) {
        std::ifstream in(b.file, std::ios::binary);
        if (!in) return Fail(error, b.file + ": cannot read the file");
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (!Replace(root / b.id, bytes, error)) return false;
    }
    // Regroups the entries by their Model field, each group in the same {"AppResInfo": {id:
    // entry}} shape as the full list. The empty key gathers entries without a model, which get no
    // list of their own.
    std::map<std::string, nlohmann::json> models;
    for (auto& [id, entry] : built.assetInfo["AppResInfo"].items())
        models[entry.value("Model", "")]["AppResInfo"][id] = entry;
    for (auto& [model, list] : models)
        if (!model.empty() && !Replace(root / model / "AssetInfo.json", Dump(list), error))
            return false;
    return Replace(root / "AssetInfo.json", Dump(built.assetInfo), error) &&
           Replace(root / "VersionInfo.json", Dump(built.versionInfo), error);
}

} // namespace resbuild
