/*
 * Collects assets in memory and writes them out as one bundle. Add appends each blob to a single
 * buffer and records its range; Finish serialises those records as the index and places the buffer
 * behind it.
 */
#include "engine/assets/AssetBundleWriter.h"

#include "engine/assets/AssetBundleFormat.h"

namespace engine {

void AssetBundleWriter::Add(std::string name, std::string path, std::string kind, std::string bytes,
                            nlohmann::json meta) {
    // Must run before name is moved from below.
    if (path.empty()) path = name;
    // The offset is the buffer's size before this blob is appended: after a first asset of 10
    // bytes, the second gets offset 10.
    Item item{std::move(name), std::move(path), std::move(kind),
              std::move(meta), blobs_.size(),   bytes.size()};
    blobs_.append(bytes);
    assets_.push_back(std::move(item));
}

nlohmann::json AssetBundleWriter::Index() const {
    nlohmann::json index = nlohmann::json::object();
    index["name"] = name_;
    index["dependencies"] = dependencies_;
    nlohmann::json assets = nlohmann::json::array();
    for (auto& a : assets_) {
        nlohmann::json e = nlohmann::json::object();
        e["name"] = a.name;
        e["path"] = a.path;
        e["kind"] = a.kind;
        e["offset"] = a.offset;
        e["size"] = a.size;
        // Empty or non-object meta is left out of the index.
        if (a.meta.is_object() && !a.meta.empty()) e["meta"] = a.meta;
        assets.push_back(std::move(e));
    }
    index["assets"] = std::move(assets);
    return index;
}

std::string AssetBundleWriter::Finish() const {
    // nlohmann's objects keep their keys sorted, so the index text is stable.
    return bundle_format::Assemble(Index().dump(), blobs_);
}

} // namespace engine
