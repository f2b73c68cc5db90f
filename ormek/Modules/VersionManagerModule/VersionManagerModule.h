#pragma once
// The version manager: brings the unpacked resources up to date from a resource server.
//
// The application check compares the local version file with the server's: an application
// too old for the server's resources is sent to the download page; a newer resource set has
// its changed bundles downloaded, each checked against the server list's digest and installed
// as soon as it arrives, and the server's version file is stored last. The module check does
// the same for one model's own asset list, without version files. Progress and errors go to
// the information output (the default view when none is given); errors offer retry or quit.
//
// Server layout, under ResServiceUrl + the platform name ("Android"):
//   VersionInfo.json, AssetInfo.json, <model>/AssetInfo.json, and each bundle at its Id.
//
// Load arguments: [0] the server address (text, ending in "/"); [1] optionally the
// information output (an IVersionManageInfoOutComp). Needs the timer, routine and web service
// modules running, and the common dialogs module for the module check's error box.
//
//   root->StartModule<VersionManagerModule>(
//       [](VersionManagerModule* m) { m->StartAppVersionCheck([](bool updated) { ... }); },
//       {std::string("http://127.0.0.1:8000/")});
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/ResourceModule/AppModuleAssetInfo.h"
#include "ormek/Modules/VersionManagerModule/AppVersionContrastComp.h"
#include "ormek/Modules/VersionManagerModule/IVersionManageInfoOutComp.h"
#include "ormek/Modules/VersionManagerModule/LocalVersionCheckeComp.h"
#include "ormek/Modules/VersionManagerModule/VersionDownlooadComp.h"
#include "ormek/Modules/VersionManagerModule/VersionFiles.h"

namespace ormek {

class VersionManagerModule : public ManagerContorBase<VersionManagerModule> {
public:
    // True when files were downloaded and installed, false when nothing was needed.
    using CompleteBack = std::function<void(bool)>;
    // A GET's outcome: the body, or why there is none.
    using TextBack =
        std::function<void(bool ok, const std::string& text, const std::string& error)>;

    std::string ResServiceUrl;
    std::shared_ptr<LocalVersionCheckeComp> LocalCheckeComp;
    std::shared_ptr<AppVersionContrastComp> VersionContrastComp;
    std::shared_ptr<VersionDownlooadComp> DownlooadComp;
    std::shared_ptr<IVersionManageInfoOutComp> InfoOutComp;

    using ManagerContorBase<VersionManagerModule>::Load;
    // Reads the arguments, then adds the resource, timer and routine components, the local
    // check, the contrast, the download queue and the information output (the default view
    // unless one was given), and loads as every module does.
    void Load(const Args& agr) override;

    void StartAppVersionCheck(CompleteBack Complete);
    void StartModuleVersionCheck(const std::string& ModuleName, CompleteBack Complete);

    // ResServiceUrl + the platform name + "/" + PATH.
    std::string ServerUrl(const std::string& path) const;
    // The name of AppConfig::TargetPlatform: "IOS", "Android" or "Windows".
    static std::string PlatformName();
    // The application's download page: the setting "update.download-page".
    static std::string DownloadPage();

    // A GET through the web service module; without one running, a failure at once.
    void FetchText(const std::string& url, TextBack back);
    // Reports an error with its retry to the information output.
    void Report(VersionCheckErrorType errtype, std::function<void()> retry);
    // Ends the application after the player chose to quit.
    static void QuitApplication();

private:
    struct Update;
    using UpdatePtr = std::shared_ptr<Update>;

    bool CanCheck();
    std::weak_ptr<VersionManagerModule> Weak();
    void ContrastServerVersion(std::optional<VersionMap> local, AppModuleAssetInfo localAssets,
                               CompleteBack Complete);
    void ReportAppTooOld();
    void Decide(const VersionMap& local, const VersionMap& server, AppModuleAssetInfo localAssets,
                CompleteBack Complete);
    void Download(UpdatePtr update, const std::vector<ResBuileInfo>& changed);
    // Checks and installs TASK's file on a worker thread; the verdict answers once it is done.
    std::function<std::optional<bool>()> Install(const UpdatePtr& update, DownloadTask& task);
    void FinishGroup(UpdatePtr update, DownloadTaskGroup& group);
    void StoreVersionAndFinish(UpdatePtr update);
    void Finish(const CompleteBack& Complete, bool downloaded);
};

} // namespace ormek
