#pragma once
// The resource module: owns every loadable resource. At start-up its AssetBundleComp makes
// sure the resource folder holds the unpacked archive of this application version (showing
// the loading view while it unpacks); the module reports load end once the asset list is in
// memory. Other modules reach it through their Module_ResourceComp, which passes the module's
// own name as the model name.
//
// Load arguments: [0] the loading view (an ILoadViewComp, also a component of this module),
// or an empty pointer for none.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/ResourceModule/AssetBundleComp.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"

namespace ormek {

class ResourceModule : public ManagerContorBase<ResourceModule> {
public:
    std::shared_ptr<ILoadViewComp> LoadViewComp;
    std::shared_ptr<AssetBundleComp> BundleResComp;

    using ManagerContorBase<ResourceModule>::Load;
    // Adds the store, loads the view (empty arguments), then loads as every module does.
    void Load(const Args& agrs) override;
    // The view first, then the components.
    void Start(const Args& agrs) override;
    void Close() override;

    void LoadAppAssetInfo() { BundleResComp->LoadAppAssetInfo(); }
    void LoadModuleAssetInfo(const std::string& ModuleName) {
        BundleResComp->LoadModuleAssetInfo(ModuleName);
    }
    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& ModelName,
                                                         const std::string& BundleName) {
        return BundleResComp->LoadAssetBundle(ModelName, BundleName);
    }
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& ModelName, const std::string& BundlePath,
                                 const std::string& AssetName = {}) {
        return BundleResComp->LoadAsset<T>(ModelName, BundlePath, AssetName);
    }
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAsset(const std::string& ModelName,
                                                 const std::string& BundlePath,
                                                 const std::string& AssetName = {}) {
        return BundleResComp->LoadAllAsset<T>(ModelName, BundlePath, AssetName);
    }
    // Script and schema texts; the three names are lower-cased first.
    std::optional<std::string> LoadLuaFile(const std::string& ModelName,
                                           const std::string& BundlePath,
                                           const std::string& AssetName);
    std::optional<std::string> LoadProtoFile(const std::string& ModelName,
                                             const std::string& BundlePath,
                                             const std::string& AssetName);
    void UnloadAsset(const std::string& ModelName, const std::string& BundlePath,
                     const std::string& AssetName) {
        BundleResComp->UnloadAsset(ModelName, BundlePath, AssetName);
    }
    void UnloadBundle(const std::string& ModelName, const std::string& BundleName) {
        BundleResComp->UnloadBundle(ModelName, BundleName);
    }
    void UnloadModel(const std::string& ModelName) { BundleResComp->UnloadModel(ModelName); }

private:
    // The view as a component of this module (not in MyComps: the module drives it itself).
    ModelCompBase<>* ViewComp() const;
};

} // namespace ormek
