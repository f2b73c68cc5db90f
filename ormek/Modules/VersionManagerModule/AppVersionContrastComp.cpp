/*
 * Fetches the server's asset list and compares it with a local one to find the bundles that need
 * downloading. ContrastVersion builds on RequestAssetVersionInfo, which fetches, parses and vets
 * the list before anything is compared. Failures along the way go to the error callback as text,
 * and the success callback is then not called. Either callback may be empty.
 */
#include "ormek/Modules/VersionManagerModule/AppVersionContrastComp.h"

#include "ormek/Modules/VersionManagerModule/VersionFiles.h"
#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"

namespace ormek {

void AppVersionContrastComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<VersionManagerModule>::Load(module, agr);
    ModelCompBase<>::LoadEnd();
}

void AppVersionContrastComp::ContrastVersion(const std::string& AssetInfoUrl,
                                             AppModuleAssetInfo Localassetinfo,
                                             ContrastBack CallBack, ErrorBackType ErrorBack) {
    // The local list moves into the callback because the reply may come after this method has
    // returned.
    RequestAssetVersionInfo(
        AssetInfoUrl,
        [local = std::move(Localassetinfo), CallBack](AppModuleAssetInfo service) {
            // The comparison copies the changed entries out, so it has to finish before the
            // service list is moved away.
            auto changed = ContrastAssetInfo(local, service);
            if (CallBack) CallBack(std::move(changed), std::move(service));
        },
        std::move(ErrorBack));
}

void AppVersionContrastComp::RequestAssetVersionInfo(const std::string& AssetInfoUrl,
                                                     ListBack CallBack, ErrorBackType ErrorBack) {
    auto fail = [ErrorBack](const std::string& why) {
        if (ErrorBack) ErrorBack(why);
    };
    if (!MyModule) {
        fail("the version manager is not loaded");
        return;
    }
    MyModule->FetchText(
        AssetInfoUrl, [CallBack, fail](bool ok, const std::string& text, const std::string& error) {
            if (!ok) {
                fail(error);
                return;
            }
            AppModuleAssetInfo service;
            std::string why;
            if (!versionfiles::ReadAssetList(text, service, &why)) {
                fail("not an asset list: " + why);
                return;
            }
            // Ids become paths under the resource and staging folders: a list that names a file
            // elsewhere is not trusted at all.
            for (auto& [key, info] : service.AppResInfo)
                if (!versionfiles::IsSafeBundleId(info.Id)) {
                    fail("the asset list names the bundle '" + info.Id +
                         "', which is not a relative path inside the resource folder; the list is "
                         "refused");
                    // One bad Id ends the whole request, so the caller never receives a partly
                    // filtered list.
                    return;
                }
            if (CallBack) CallBack(std::move(service));
        });
}

std::vector<ResBuileInfo>
AppVersionContrastComp::ContrastAssetInfo(const AppModuleAssetInfo& LocalAssetInfo,
                                          const AppModuleAssetInfo& ServiceAssetInfo) {
    std::vector<ResBuileInfo> changed;
    for (auto& [id, entry] : ServiceAssetInfo.AppResInfo) {
        auto local = LocalAssetInfo.AppResInfo.find(id);
        // With local a:11, b:22 and server a:11, b:33, c:44, the result is b (other digest) and c
        // (not held locally).
        if (local == LocalAssetInfo.AppResInfo.end() || local->second.Md5 != entry.Md5)
            changed.push_back(entry);
    }
    return changed;
}

} // namespace ormek
