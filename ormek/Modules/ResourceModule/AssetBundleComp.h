#pragma once
// The resource module's store: prepares the resource folder at start-up (unpacking the packed
// archive on the first start and whenever the application is newer than the resources), then
// loads bundles by model and bundle name (dependencies first, depth first), loads assets of a
// requested kind out of them, and keeps both per model until they are unloaded.
//
// Names compare in lower case. A bundle of model "Game" and bundle "Data" is the file
// "game/data.zyph" of the resource folder; the cache key of an asset is bundle + "/" + asset
// name ("data/tuoluodatas"), or the bundle name alone when no asset name is given.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Asset.h"
#include "engine/core/Debug.h"
#include "engine/core/Routine.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"
#include "ormek/Modules/ResourceModule/AppModuleVersionInfo.h"

namespace ormek {

class ResourceModule;

class AssetBundleComp : public ModelCompBase<ResourceModule> {
public:
    // model -> (bundle -> loaded bundle); model -> (asset key -> loaded asset). Lower case.
    std::map<std::string, std::map<std::string, std::shared_ptr<engine::AssetBundle>>> Bundles;
    std::map<std::string, std::map<std::string, std::shared_ptr<engine::Asset>>> Assets;
    // "ProVersion" of the resource folder as it was at start-up; absent on a first start.
    std::optional<AppModuleVersionInfo> VersionInfo;
    // The merged asset list.
    AppModuleAssetInfo ResourceInfo;

    // Prepares the resources; reports load end once the asset list is in memory.
    void Load(ModelBase* module, const Args& agr) override;
    void Close() override;

    // Reads the application's "AssetInfo.json" again / a model's own one, merging its entries
    // into ResourceInfo (same Id replaces). A missing file changes nothing.
    void LoadAppAssetInfo();
    void LoadModuleAssetInfo(const std::string& ModuleName);

    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& ModelName,
                                                         const std::string& BundleName);

    // One asset of kind T (the first of the bundle when ASSETNAME is empty), or nullptr.
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& ModelName, const std::string& BundleName,
                                 const std::string& AssetName = {}) {
        auto found = LoadAssetOfKind(
            ModelName, BundleName, AssetName,
            [](engine::AssetBundle& b, const std::string& name) -> std::shared_ptr<engine::Asset> {
                if (!name.empty()) return b.LoadAsset<T>(name);
                auto all = b.LoadAllAssets<T>();
                return all.empty() ? nullptr : all.front();
            });
        return std::dynamic_pointer_cast<T>(found);
    }
    // The asset ASSETNAME and its sub-assets of kind T, or every T of the bundle when
    // ASSETNAME is empty. Empty when the bundle or the named asset is missing.
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAsset(const std::string& ModelName,
                                                 const std::string& BundleName,
                                                 const std::string& AssetName = {}) {
        std::vector<std::shared_ptr<T>> out;
        auto all = LoadAllOfKind(ModelName, BundleName, AssetName,
                                 [](engine::AssetBundle& b, const std::string& name) {
                                     std::vector<std::shared_ptr<engine::Asset>> found;
                                     if (name.empty())
                                         for (auto& a : b.LoadAllAssets<T>())
                                             found.push_back(a);
                                     else
                                         for (auto& a : b.LoadAssetWithSubAssets<T>(name))
                                             found.push_back(a);
                                     return found;
                                 });
        for (auto& a : all)
            out.push_back(std::static_pointer_cast<T>(a));
        return out;
    }
    // The bytes of a text asset (script and schema files), or nothing.
    std::optional<std::string> LoadLuaFile(const std::string& ModelName,
                                           const std::string& BundlePath,
                                           const std::string& AssetName);
    std::optional<std::string> LoadProtoFile(const std::string& ModelName,
                                             const std::string& BundlePath,
                                             const std::string& AssetName);

    // Releases one cached asset / unloads one bundle keeping what was taken from it / both for
    // a whole model.
    void UnloadAsset(const std::string& ModelName, const std::string& BundleName,
                     const std::string& AssetName);
    void UnloadBundle(const std::string& ModelName, const std::string& BundleName);
    void UnloadModel(const std::string& ModelName);

    // The cache key and the name the bundle is asked for.
    static std::string AssetKey(const std::string& bundle, const std::string& asset);
    static std::string GetAssetName(const std::string& asset, const std::string& bundle);

    // Attempts at preparing the resources before the module gives up by itself.
    static constexpr int kMaxAttempts = 3;
    static constexpr float kRetrySeconds = 2.0f;

private:
    using Pick =
        std::function<std::shared_ptr<engine::Asset>(engine::AssetBundle&, const std::string&)>;
    using PickAll = std::function<std::vector<std::shared_ptr<engine::Asset>>(engine::AssetBundle&,
                                                                              const std::string&)>;
    std::shared_ptr<engine::Asset> LoadAssetOfKind(const std::string& ModelName,
                                                   const std::string& BundleName,
                                                   const std::string& AssetName, const Pick& pick);
    std::vector<std::shared_ptr<engine::Asset>> LoadAllOfKind(const std::string& ModelName,
                                                              const std::string& BundleName,
                                                              const std::string& AssetName,
                                                              const PickAll& pick);
    void MergeAssetInfo(const std::string& path);
    bool ReadAppAssetList();
    void Prepare();
    void ReportReady();
    void Failed(const std::string& reason);
    static engine::Routine AssemblyAsset(std::weak_ptr<AssetBundleComp> self);
    static engine::Routine RetryLater(std::weak_ptr<AssetBundleComp> self, float seconds);
    // Checks the listed bundle files against their digests (on a worker, over frames), then
    // reports ready. Damaged or missing bundles are unpacked again; right after an unpack they
    // are a failure.
    static engine::Routine CheckBundles(std::weak_ptr<AssetBundleComp> self, bool afterUnpack);
    std::weak_ptr<AssetBundleComp> Self();

    int attempts_ = 0;
    bool ready_ = false;
    std::vector<std::string> loadingIds_; // bundles whose dependencies are being loaded
};

} // namespace ormek
