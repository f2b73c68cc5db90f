/*
 * Converts version maps and asset lists to and from JSON, and replaces files on disk so that a
 * reader finds either the old content or the new. Parsers report failure through their return
 * value and an optional reason instead of letting JSON parse errors escape. Both file writers
 * share ReplaceThrough, which fills a temporary file, flushes it and renames it over the target;
 * they differ only in where the bytes come from.
 */
#include "ormek/Modules/VersionManagerModule/VersionFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/core/JsonText.h"
#include "ormek/data/JsonTools.h"

namespace ormek::versionfiles {

namespace {

using Json = JsonTools::Json;

// Writes whole values as integers, so 3.0 becomes 3 while 0.1 stays a fraction. The bound keeps
// the cast well inside int64_t and also turns infinity away.
Json Number(double value) {
    if (value == std::floor(value) && std::abs(value) < 1e15) return int64_t(value);
    return value;
}

std::optional<Json> ParseObject(std::string_view text, std::string* why) {
    std::optional<Json> doc;
    try {
        doc = JsonTools::Parse(text);
    } catch (const std::exception& e) {
        if (why) *why = std::string("malformed JSON: ") + e.what();
        return std::nullopt;
    }
    if (!doc || !doc->is_object()) {
        if (why) *why = "not a JSON object";
        return std::nullopt;
    }
    return doc;
}

// Reads the global errno, so it must be called before any other call can change it.
std::string Errno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Writes all of BYTES to FD.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the bytes: if it takes 4 of 10, the loop goes on with the
        // remaining 6.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// Flushes the folder holding PATH, so the rename itself survives a power cut.
void SyncFolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    // Not reported as a failure, because the new file is already in place by now.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Fills the temporary file beside PATH through FILL(fd), then renames it over PATH.
template <class Fill>
bool ReplaceThrough(const std::string& path, std::string* why, const Fill& fill) {
    std::error_code ec;
    auto folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder, and there is nothing to create for it.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (why) *why = "cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // Kept in the target's own folder because rename replaces a file in one step only within a
    // single file system.
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (why) *why = Errno("cannot create", temp);
        return false;
    }
    // FILL must leave errno set when it returns false, since the reason is built from it.
    bool ok = fill(fd);
    if (!ok && why) *why = Errno("cannot write", temp);
    // The flush has to come before the rename; otherwise a power cut could leave the final name on
    // incomplete content.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        if (why) *why = Errno("cannot flush", temp);
    }
    // Closes the descriptor even after a failure, but records a close error only if nothing failed
    // earlier, so the first reason survives.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (why) *why = Errno("cannot close", temp);
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        if (why) *why = Errno("cannot rename " + temp + " to", path);
    }
    // Every failure up to here leaves the file at PATH as it was; only the temporary file is
    // removed.
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

} // namespace

std::optional<VersionMap> ParseVersionMap(std::string_view text, std::string* why) {
    auto doc = ParseObject(text, why);
    if (!doc) return std::nullopt;
    VersionMap map;
    for (auto& [key, value] : doc->items()) {
        // A single value that is not a number rejects the whole map, so no caller works with half
        // a version file.
        if (!value.is_number()) {
            if (why) *why = "\"" + key + "\" is not a number";
            return std::nullopt;
        }
        map.insert_or_assign(key, value.get<double>());
    }
    return map;
}

double Member(const VersionMap& map, const std::string& key) {
    auto it = map.find(key);
    // An absent key reads as 0, which ranks below any positive version.
    return it == map.end() ? 0.0 : it->second;
}

std::string VersionMapJson(const VersionMap& map) {
    Json doc = Json::object();
    for (auto& [key, value] : map)
        doc[key] = Number(value);
    return doc.dump(2) + "\n";
}

bool ReadAssetList(std::string_view text, AppModuleAssetInfo& into, std::string* why) {
    // Parsed into a separate list first, so INTO is untouched whenever this returns false.
    AppModuleAssetInfo read;
    if (!read.LoadAppBuileInfo(text, why)) return false;
    // The resource module's reader leaves the asset names out; this list keeps them, since it
    // is written back whole.
    auto doc = ParseObject(text, why);
    if (!doc) return false;
    for (auto& [key, e] : (*doc)["AppResInfo"].items()) {
        // An entry goes by its own "Id" if that is a string, otherwise by its key in the JSON
        // object.
        std::string id = e.contains("Id") && e["Id"].is_string() ? e["Id"].get<std::string>() : key;
        auto entry = read.AppResInfo.find(id);
        auto assets = e.find("Assets");
        if (entry == read.AppResInfo.end() || assets == e.end() || !assets->is_array()) continue;
        entry->second.Assets.clear();
        // Names that are not strings are kept as their JSON text.
        for (auto& a : *assets)
            entry->second.Assets.push_back(a.is_string() ? a.get<std::string>() : a.dump());
    }
    // Merges into the caller's list: entries with the same key are replaced, others already there
    // remain.
    for (auto& [id, info] : read.AppResInfo)
        into.AppResInfo.insert_or_assign(id, info);
    return true;
}

std::string AssetListJson(const AppModuleAssetInfo& list) {
    Json entries = Json::object();
    for (auto& [id, info] : list.AppResInfo) {
        Json e = Json::object();
        e["Id"] = info.Id;
        e["Model"] = info.Model;
        e["Size"] = engine::ShortestFloatNumber<Json>(info.Size);
        e["Md5"] = info.Md5;
        e["Dependencies"] = info.Dependencies;
        e["Assets"] = info.Assets;
        entries[id] = std::move(e);
    }
    Json doc = Json::object();
    doc["AppResInfo"] = std::move(entries);
    return doc.dump(2) + "\n";
}

// Accepts "ui/main" but refuses "/ui" and "../ui". Two dots in a row are refused anywhere, so
// "a..b" fails too. A NUL is refused because it would cut the path short in C file calls.
bool IsSafeBundleId(std::string_view id) {
    return !id.empty() && id.front() != '/' && id.find("..") == std::string_view::npos &&
           id.find('\\') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

// Ignores letter case, so "AB12" equals "ab12". The casts are needed because tolower is undefined
// for negative char values.
bool SameDigest(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* why) {
    return ReplaceThrough(path, why, [&](int fd) { return WriteAll(fd, bytes); });
}

bool CopyFileReplacing(const std::string& from, const std::string& to, std::string* why) {
    // Opened before the target is touched, so a missing source creates neither folder nor
    // temporary file.
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        if (why) *why = Errno("cannot open", from);
        return false;
    }
    // Remembers a failed read, because ReplaceThrough describes any failure of the fill step as a
    // write error.
    int readErrno = 0;
    bool ok = ReplaceThrough(to, why, [&](int fd) {
        std::vector<char> block(64 * 1024);
        for (;;) {
            ssize_t n = ::read(in, block.data(), block.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                readErrno = errno;
                return false;
            }
            if (n == 0) return true;
            if (!WriteAll(fd, std::string_view(block.data(), size_t(n)))) return false;
        }
    });
    ::close(in);
    if (readErrno && why) {
        // Restores the read's errno, which the clean-up calls since then may have overwritten, so
        // that the reason names the source file and the real cause.
        errno = readErrno;
        *why = Errno("cannot read", from);
    }
    return ok;
}

} // namespace ormek::versionfiles
