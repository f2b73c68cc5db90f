/*
 * Drives the loading view by hand beside the module's ordinary components: Load, Start and Close
 * each call the view first and then the base. The store has to be added by Load before any asset
 * call, because those calls use BundleResComp without a null test.
 */
#include "ormek/Modules/ResourceModule/ResourceModule.h"


namespace ormek {

namespace {
std::string Lower(std::string s) {
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// agrs[0] as a loading view: given as the role or as the component.
std::shared_ptr<ILoadViewComp> ViewFrom(const std::any& a) {
    // any_cast matches the exact stored type, so a shared_ptr to a concrete view class fits
    // neither form and gives no view.
    if (auto* view = std::any_cast<std::shared_ptr<ILoadViewComp>>(&a)) return *view;
    if (auto* comp = std::any_cast<std::shared_ptr<ModelCompBase<>>>(&a))
        return std::dynamic_pointer_cast<ILoadViewComp>(*comp);
    return nullptr;
}
} // namespace

ModelCompBase<>* ResourceModule::ViewComp() const {
    // The role does not derive from the component base, so this casts across through the whole
    // object; without a view the result is null and callers skip it.
    return dynamic_cast<ModelCompBase<>*>(LoadViewComp.get());
}

void ResourceModule::Load(const Args& agrs) {
    if (!agrs.empty()) LoadViewComp = ViewFrom(agrs[0]);
    BundleResComp = AddComp<AssetBundleComp>();
    if (auto* view = ViewComp()) view->Load(this, {});
    ManagerContorBase<ResourceModule>::Load(agrs);
}

void ResourceModule::Start(const Args& agrs) {
    if (auto* view = ViewComp()) view->Start({});
    ManagerContorBase<ResourceModule>::Start(agrs);
}

void ResourceModule::Close() {
    if (auto* view = ViewComp()) view->Close();
    ManagerContorBase<ResourceModule>::Close();
}

std::optional<std::string> ResourceModule::LoadLuaFile(const std::string& ModelName,
                                                       const std::string& BundlePath,
                                                       const std::string& AssetName) {
    // All three names are lower-cased, so "Game" and "game" reach the store as the same model.
    return BundleResComp->LoadLuaFile(Lower(ModelName), Lower(BundlePath), Lower(AssetName));
}

std::optional<std::string> ResourceModule::LoadProtoFile(const std::string& ModelName,
                                                         const std::string& BundlePath,
                                                         const std::string& AssetName) {
    return BundleResComp->LoadProtoFile(Lower(ModelName), Lower(BundlePath), Lower(AssetName));
}

} // namespace ormek
