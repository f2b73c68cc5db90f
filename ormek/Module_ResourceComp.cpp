/*
 * Passes a module's resource requests to the resource module, adding the owner's name and
 * adjusting the case of bundle and asset names. A call on ModelBase goes through its ResourceComp,
 * then Resources() to find the running module, and ends there with an empty result if either is
 * missing. Close gives back what was loaded under the owner's name.
 */
#include "ormek/Module_ResourceComp.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "ormek/AppConfig.h"

namespace ormek {

void Module_ResourceComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<>::Load(module, agr);
    ModelCompBase<>::LoadEnd();
}

void Module_ResourceComp::Close() {
    // InstanceOrNull is used rather than Resources(), so closing without a resource module logs no
    // error. The unloading comes before the base Close and so does not depend on what that does
    // with MyModule.
    if (auto* res = ResourceModule::InstanceOrNull(); res && MyModule)
        res->UnloadModel(MyModule->ModuleName);
    ModelCompBase<>::Close();
}

ResourceModule* Module_ResourceComp::Resources() {
    auto* res = ResourceModule::Instance(); // logs "This Model No LoadEnd:" when missing
    if (!res) engine::Debug::LogError("ResourceModel No Load");
    return res;
}

// In release mode "UI/Main" becomes "ui/main"; in other modes it is returned as given. The cast to
// unsigned char is needed because tolower is undefined for negative values, which the bytes of
// non-ASCII names can be where char is signed.
std::string Module_ResourceComp::Cased(const std::string& name) {
    if (AppConfig::AppResModel != AppResModel::release) return name;
    std::string out = name;
    for (auto& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::shared_ptr<engine::AssetBundle>
Module_ResourceComp::LoadAssetBundle(const std::string& BundleName) {
    auto* res = Resources();
    if (!res) return nullptr;
    return res->LoadAssetBundle(OwnerName(), Cased(BundleName));
}

std::optional<std::string> Module_ResourceComp::LoadLuaFile(const std::string& BundleName,
                                                            const std::string& AssetName) {
    auto* res = Resources();
    if (!res) return std::nullopt;
    return res->LoadLuaFile(OwnerName(), Cased(BundleName), Cased(AssetName));
}

std::optional<std::string> Module_ResourceComp::LoadProtoFile(const std::string& BundleName,
                                                              const std::string& AssetName) {
    auto* res = Resources();
    if (!res) return std::nullopt;
    return res->LoadProtoFile(OwnerName(), Cased(BundleName), Cased(AssetName));
}

// The names go through Cased just as they do on loading, so the same spelling reaches the resource
// module both times.
void Module_ResourceComp::UnloadAsset(const std::string& BundleName, const std::string& AssetName) {
    if (auto* res = Resources()) res->UnloadAsset(OwnerName(), Cased(BundleName), Cased(AssetName));
}

void Module_ResourceComp::UnloadBundle(const std::string& BundleName) {
    if (auto* res = Resources()) res->UnloadBundle(OwnerName(), Cased(BundleName));
}

// --- ModelBase's resource forwarders --------------------------------------------------------

std::shared_ptr<engine::Asset> ModelBase::LoadAsset(const std::string& BundleOrPath,
                                                    const std::string& AssetName) {
    return LoadAsset<engine::Asset>(BundleOrPath, AssetName);
}

// Needs ResourceComp to be set; a module that never added one gets the error and nullptr.
std::shared_ptr<engine::AssetBundle> ModelBase::LoadBundle(const std::string& BundleOrPath) {
    if (!ResourceComp) {
        engine::Debug::LogError("模块未加载 ResourceComp");
        return nullptr;
    }
    return ResourceComp->LoadAssetBundle(BundleOrPath);
}

engine::GameObject* ModelBase::CreateObj(const std::string& BundleOrPath,
                                         const std::string& ObjectPath, engine::Transform* Parnt) {
    auto prefab = LoadAsset<engine::Prefab>(BundleOrPath, ObjectPath);
    // A failed load ends here, so Instantiate is never given an empty prefab.
    if (!prefab) return nullptr;
    engine::GameObject* go = engine::Instantiate(*prefab, Parnt, false);
    // Under a parent the object is put at the parent's origin with scale 1 and no rotation,
    // replacing the prefab's own values; glm::quat takes w first, so (1, 0, 0, 0) is the identity.
    // Without a parent the transform is left as instantiated.
    if (go && Parnt) {
        go->transform()->SetLocalPosition(glm::vec3(0));
        go->transform()->SetLocalScale(glm::vec3(1));
        go->transform()->SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
    return go;
}

} // namespace ormek
