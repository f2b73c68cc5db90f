#pragma once
// A module's access to resources under its own name: each operation passes the owner's
// ModuleName as the model name to the resource module. In the release resource mode the
// bundle and asset names are lower-cased first (the module name never is).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "ormek/ModelBase.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"

namespace ormek {

class Module_ResourceComp : public ModelCompBase<> {
public:
    // Loads at once.
    void Load(ModelBase* module, const Args& agr) override;
    // Releases every bundle and asset the owner loaded, when the resource module runs.
    void Close() override;

    std::shared_ptr<engine::AssetBundle> LoadAssetBundle(const std::string& BundleName);
    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& BundleName, const std::string& AssetName) {
        auto* res = Resources();
        if (!res) return nullptr;
        return res->LoadAsset<T>(OwnerName(), Cased(BundleName), Cased(AssetName));
    }
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllAsset(const std::string& BundleName,
                                                 const std::string& AssetName = {}) {
        auto* res = Resources();
        if (!res) return {};
        return res->LoadAllAsset<T>(OwnerName(), Cased(BundleName), Cased(AssetName));
    }
    std::optional<std::string> LoadLuaFile(const std::string& BundleName,
                                           const std::string& AssetName);
    std::optional<std::string> LoadProtoFile(const std::string& BundleName,
                                             const std::string& AssetName);
    void UnloadAsset(const std::string& BundleName, const std::string& AssetName);
    void UnloadBundle(const std::string& BundleName);

private:
    // The running resource module, or nullptr with "ResourceModel No Load" logged.
    static ResourceModule* Resources();
    std::string OwnerName() const { return MyModule ? MyModule->ModuleName : std::string(); }
    // NAME as the resource mode wants it.
    static std::string Cased(const std::string& name);
};

template <class T>
std::shared_ptr<T> ModelBase::LoadAsset(const std::string& BundleOrPath,
                                        const std::string& AssetName) {
    if (!ResourceComp) {
        engine::Debug::LogError("模块未加载 ResourceComp");
        return nullptr;
    }
    return ResourceComp->LoadAsset<T>(BundleOrPath, AssetName);
}

template <class T>
std::vector<std::shared_ptr<T>> ModelBase::LoadAllAsset(const std::string& BundleOrPath,
                                                        const std::string& AssetName) {
    if (!ResourceComp) {
        engine::Debug::LogError("模块未加载 ResourceComp");
        return {};
    }
    return ResourceComp->LoadAllAsset<T>(BundleOrPath, AssetName);
}

} // namespace ormek
