#pragma once
// One bundle of an asset list ("AssetInfo.json" / "AppResInfo" / <Id>).
#include <string>
#include <vector>

namespace ormek {

struct ResBuileInfo {
    std::string Id;                        // relative path, "game/data.zyph"
    std::string Model;                     // the model (sub-folder) it belongs to
    float Size = 0;                        // file size in the resource build's unit (bytes / 1204)
    std::string Md5;                       // digest of the file, compared as text
    std::vector<std::string> Dependencies; // Ids loaded before this bundle
    std::vector<std::string> Assets;       // asset names; this module's reader leaves it empty
};

} // namespace ormek
