#pragma once
// AssetBundle: one .zyph file loaded whole from memory (format: docs/bundle-format.md).
// Assets are built on first request by the loader of their kind (AssetKinds.h) and served
// from the bundle afterwards. Scenes of the bundle become loadable by name while it is loaded;
// prefabs and scenes find the assets they name in the bundle, then in its dependencies.
//
//   std::string error;
//   auto bundle = AssetBundle::LoadFromMemory(bytes, "game/prefab.zyph", &error);
//   auto player = bundle->LoadAsset<Prefab>("Player");
//   bundle->Unload(true); // keep `player` usable
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetKinds.h"
#include "engine/core/Asset.h"

namespace engine {

class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    // Checks the whole file (header, checksum, index, every blob range) before anything is
    // built. On damage: nullptr, ERROR = "<origin>: <reason>" and the error logged.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::string bytes, std::string origin,
                                                       std::string* error = nullptr);

    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // The bundle's id without suffix ("game/prefab"), as its index names it.
    const std::string& name() const { return name_; }
    // Where it came from, for messages (a file path).
    const std::string& origin() const { return origin_; }
    // Ids of the bundles whose assets this one refers to ("common/shader.zyph").
    const std::vector<std::string>& dependencies() const { return dependencies_; }
    const std::vector<BundleAssetEntry>& entries() const { return entries_; }
    std::vector<std::string> GetAllAssetNames() const;
    std::vector<std::string> GetAllScenePaths() const;
    bool Contains(std::string_view name) const;
    bool loaded() const { return loaded_; }

    // The first asset called NAME (its short name or its path, any letter case, a path also
    // without its last extension) that is a T, or one of that entry's sub-assets called NAME
    // that is a T. nullptr when there is none or the bundle was unloaded.
    template <class T = Asset> std::shared_ptr<T> LoadAsset(std::string_view name) {
        for (auto& a : Candidates(name))
            if (auto t = std::dynamic_pointer_cast<T>(a)) return t;
        return nullptr;
    }
    // Every asset and sub-asset of the bundle that is a T, in index order.
    template <class T = Asset> std::vector<std::shared_ptr<T>> LoadAllAssets() {
        return Filter<T>(All());
    }
    // The entry called NAME and its sub-assets, those that are a T (main object first).
    template <class T = Asset>
    std::vector<std::shared_ptr<T>> LoadAssetWithSubAssets(std::string_view name) {
        return Filter<T>(WithSubAssets(name));
    }

    // Frees the file's bytes and forgets its scenes. With KEEPLOADEDOBJECTS the assets already
    // taken stay usable; without, they are released too (ReleaseAsset).
    void Unload(bool keepLoadedObjects);

    // Finds NAME (of KIND when given) here, then in the loaded dependencies, depth first.
    AssetResolver resolver() const;

    // A loaded bundle by id ("game/prefab.zyph" or "game/prefab", any letter case).
    static std::shared_ptr<AssetBundle> FindLoaded(std::string_view id);
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // Drops ASSET from every loaded bundle's cache (ReleaseAsset calls this).
    static void ForgetEverywhere(const Asset* asset);

    // Loads one entry by index; nullptr with the error logged when its loader fails.
    const LoadedAsset* LoadEntry(size_t index);

private:
    AssetBundle() = default;
    std::vector<std::shared_ptr<Asset>> Candidates(std::string_view name);
    std::vector<std::shared_ptr<Asset>> All();
    std::vector<std::shared_ptr<Asset>> WithSubAssets(std::string_view name);
    std::vector<size_t> Matching(std::string_view name) const;
    bool NamedBy(size_t index, const std::string& lowered) const;
    std::shared_ptr<Asset> Resolve(const std::string& name, const std::string& kind,
                                   std::vector<const AssetBundle*>& visited);
    template <class T>
    static std::vector<std::shared_ptr<T>> Filter(const std::vector<std::shared_ptr<Asset>>& all) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : all)
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }

    std::string bytes_;
    size_t blobStart_ = 0;
    std::string origin_;
    std::string name_;
    std::vector<std::string> dependencies_;
    std::vector<BundleAssetEntry> entries_;
    std::vector<std::unique_ptr<LoadedAsset>> cache_; // one slot per entry
    std::vector<bool> failed_;
    std::vector<std::string> scenes_; // names registered with SceneManager
    // Lower-case lookup keys: name, path and path without its last extension -> entries, and
    // sub-asset names from the index's hints -> the entries holding them.
    std::unordered_multimap<std::string, size_t> byKey_;
    std::unordered_multimap<std::string, size_t> bySubAsset_;
    bool loaded_ = true;
};

} // namespace engine
