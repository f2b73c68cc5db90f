#pragma once
// The files the version manager reads and writes: version files (a JSON object of numbers),
// asset lists with their asset names, bundle ids that are safe to turn into paths, file
// digests, and replacing a file through a temporary file and a rename, so that a crash or a
// kill leaves either the old content or the new one, never a torn file.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Md5.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"
#include "ormek/data/OrderedMap.h"

namespace ormek {

// A version file's members in file order: "ProVersion", "ResVersion" and whatever else the
// server put there. Versions may be decimals ("ProVersion" 0.1), so the values are doubles.
using VersionMap = OrderedMap<std::string, double>;

namespace versionfiles {

// A version file: a JSON object whose members are all numbers. Nothing, with WHY, otherwise.
std::optional<VersionMap> ParseVersionMap(std::string_view text, std::string* why = nullptr);
// The member's value, 0 when the map lacks it.
double Member(const VersionMap& map, const std::string& key);
// The map as a JSON object; whole numbers are written without a fraction.
std::string VersionMapJson(const VersionMap& map);

// An asset list read the way the resource module reads it, plus each entry's "Assets".
// False, with WHY, when TEXT is not an asset list (INTO is left as it was).
bool ReadAssetList(std::string_view text, AppModuleAssetInfo& into, std::string* why = nullptr);
// The asset list as JSON: {"AppResInfo": {<Id>: {"Id", "Model", "Size", "Md5",
// "Dependencies", "Assets"}}} in the list's order.
std::string AssetListJson(const AppModuleAssetInfo& list);

// True when ID can name a file under the resource folder: not empty, relative, and holding no
// "..", backslash or NUL.
bool IsSafeBundleId(std::string_view id);

// The lower-case hex MD5 of the file; empty when it cannot be read.
inline std::string Md5OfFile(const std::string& path) {
    return engine::Md5HexOfFile(path);
}
// Digests compared as text, ignoring letter case.
bool SameDigest(std::string_view a, std::string_view b);

// Replaces PATH's content with BYTES (making its folder): written to a temporary file beside
// it, flushed to disk, then renamed over PATH. False, with WHY, on failure; PATH is then as it
// was.
bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* why);
// The same for a copy of the file FROM.
bool CopyFileReplacing(const std::string& from, const std::string& to, std::string* why);

} // namespace versionfiles
} // namespace ormek
