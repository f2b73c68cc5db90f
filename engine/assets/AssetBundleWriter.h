#pragma once
// Writes .zyph bundles (docs/bundle-format.md). The resource build and test fixtures use it,
// so what is written is exactly what AssetBundle::LoadFromMemory reads. The output depends
// only on what was added, in the order it was added.
//
//   AssetBundleWriter w("game/prefab");
//   w.Add("Player", "prefab/player.prefab.json", "Prefab", json);
//   std::string bytes = w.Finish();
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class AssetBundleWriter {
public:
    explicit AssetBundleWriter(std::string bundleName) : name_(std::move(bundleName)) {}

    void AddDependency(std::string id) { dependencies_.push_back(std::move(id)); }
    // One asset; PATH defaults to NAME, META holds kind-specific settings.
    void Add(std::string name, std::string path, std::string kind, std::string bytes,
             nlohmann::json meta = nlohmann::json::object());

    size_t assetCount() const { return assets_.size(); }
    // The index as it will be written.
    nlohmann::json Index() const;
    // The complete file.
    std::string Finish() const;

private:
    struct Item {
        std::string name, path, kind;
        nlohmann::json meta;
        uint64_t offset, size;
    };
    std::string name_;
    std::vector<std::string> dependencies_;
    std::vector<Item> assets_;
    std::string blobs_;
};

} // namespace engine
