#pragma once
// The server side of a check: fetches a server asset list and works out which of its bundles
// the local list lacks or holds with another digest.
#include <functional>
#include <string>
#include <vector>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"

namespace ormek {

class VersionManagerModule;
extern template class ModelCompBase<VersionManagerModule>;

class AppVersionContrastComp : public ModelCompBase<VersionManagerModule> {
public:
    using ContrastBack =
        std::function<void(std::vector<ResBuileInfo> Changed, AppModuleAssetInfo ServiceAssetInfo)>;
    using ListBack = std::function<void(AppModuleAssetInfo ServiceAssetInfo)>;
    // Why the list cannot be had: the request's error, or what is wrong with the reply.
    using ErrorBackType = std::function<void(const std::string& why)>;

    // Loads at once.
    void Load(ModelBase* module, const Args& agr) override;

    // The server list at ASSETINFOURL and its entries that changed against LOCALASSETINFO.
    void ContrastVersion(const std::string& AssetInfoUrl, AppModuleAssetInfo Localassetinfo,
                         ContrastBack CallBack, ErrorBackType ErrorBack);
    // The server list at ASSETINFOURL. A reply that is not an asset list, or that names a
    // bundle by an Id that is not a plain relative path, is an error.
    void RequestAssetVersionInfo(const std::string& AssetInfoUrl, ListBack CallBack,
                                 ErrorBackType ErrorBack);
    // The server's entries, in the server list's order, whose Id the local list lacks or
    // holds with another "Md5". Entries only in the local list are not reported.
    static std::vector<ResBuileInfo> ContrastAssetInfo(const AppModuleAssetInfo& LocalAssetInfo,
                                                       const AppModuleAssetInfo& ServiceAssetInfo);
};

} // namespace ormek
