#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"

#include <chrono>
#include <filesystem>
#include <future>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Settings.h"
#include "engine/core/UrlOpener.h"
#include "ormek/AppConfig.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_ResourceComp.h"
#include "ormek/Module_TimerComp.h"
#include "ormek/Modules/CommonModule/CommonModule.h"
#include "ormek/Modules/FileTools/FilesTools.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/Modules/VersionManagerModule/VersionManageDefaultInfoOutComp.h"
#include "ormek/Modules/WebServiceModule/WebServiceModule.h"

namespace ormek {

template class ModelCompBase<VersionManagerModule>;

namespace {

constexpr const char* kDownloadTitle = "下载资源文件";

std::string Lower(std::string s) {
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// agr[1] as the information output: given as the role or as a component.
std::shared_ptr<IVersionManageInfoOutComp> OutputFrom(const std::any& a) {
    if (auto* out = std::any_cast<std::shared_ptr<IVersionManageInfoOutComp>>(&a)) return *out;
    if (auto* comp = std::any_cast<std::shared_ptr<ModelCompBase<>>>(&a))
        return std::dynamic_pointer_cast<IVersionManageInfoOutComp>(*comp);
    return nullptr;
}

std::string ResourceFolder() {
    return AppConfig::AppAssetBundleAddress();
}

std::string StagingFolder() {
    return AppConfig::AppAssetBundleTemp();
}

// The resource module follows the installed files: the lists are merged again, the replaced
// bundles are unloaded and their cached assets forgotten, so the next load reads the new
// file. What modules already took from them stays alive in their hands.
void RefreshResources(const std::string& model, const std::vector<std::string>& installed) {
    auto* resources = ResourceModule::InstanceOrNull();
    if (!resources || !resources->BundleResComp) return;
    if (model.empty())
        resources->LoadAppAssetInfo();
    else
        resources->LoadModuleAssetInfo(model);
    auto& cached = resources->BundleResComp->Assets;
    for (const std::string& id : installed) {
        size_t slash = id.find('/');
        if (slash == std::string::npos) continue;
        std::string owner = id.substr(0, slash), rest = id.substr(slash + 1);
        std::string bundle = rest.substr(0, rest.find('.'));
        resources->UnloadBundle(owner, bundle);
        if (auto assets = cached.find(owner); assets != cached.end())
            std::erase_if(assets->second, [&](const auto& entry) {
                return entry.first == bundle || entry.first.rfind(bundle + "/", 0) == 0;
            });
    }
}

} // namespace

// One running update: the lists it works on and what it has installed so far.
struct VersionManagerModule::Update {
    std::string model;         // empty for the application check
    std::string listPath;      // the local asset list it rewrites
    AppModuleAssetInfo local;  // the local list, entries replaced as files install
    AppModuleAssetInfo server; // the server's list
    VersionMap serverVersion;  // the server's version file (application check)
    CompleteBack complete;
    std::vector<std::string> installed;
};

void VersionManagerModule::Load(const Args& agr) {
    std::string url = agr.empty() ? std::string() : viewargs::Text(agr, 0);
    if (url.empty()) {
        engine::Debug::LogError("VersionManagerModule 启动参数异常");
    } else {
        ResServiceUrl = url;
        // Paths are appended directly; an address given without its last "/" still works.
        if (ResServiceUrl.back() != '/') ResServiceUrl += '/';
    }
    if (agr.size() > 1) InfoOutComp = OutputFrom(agr[1]);

    ResourceComp = AddComp<Module_ResourceComp>();
    TimerComp = AddComp<Module_TimerComp>();
    CoroutineComp = AddComp<Module_CoroutineComp>();
    LocalCheckeComp = AddComp<LocalVersionCheckeComp>();
    VersionContrastComp = AddComp<AppVersionContrastComp>();
    DownlooadComp = AddComp<VersionDownlooadComp>();
    if (!InfoOutComp) {
        InfoOutComp = AddComp<VersionManageDefaultInfoOutComp>();
    } else if (auto comp = std::dynamic_pointer_cast<ModelCompBase<>>(InfoOutComp);
               comp && comp->State == ModelCompBaseState::Close) {
        AddComp(comp);
    }
    ManagerContorBase<VersionManagerModule>::Load(agr);
}

std::weak_ptr<VersionManagerModule> VersionManagerModule::Weak() {
    return std::static_pointer_cast<VersionManagerModule>(shared_from_this());
}

std::string VersionManagerModule::PlatformName() {
    switch (AppConfig::TargetPlatform) {
    case AppPlatform::IOS:
        return "IOS";
    case AppPlatform::Android:
        return "Android";
    case AppPlatform::Windows:
        return "Windows";
    }
    return "Windows";
}

std::string VersionManagerModule::ServerUrl(const std::string& path) const {
    return ResServiceUrl + PlatformName() + "/" + path;
}

std::string VersionManagerModule::DownloadPage() {
    return engine::Settings::Get("update.download-page", "你的App下载地址");
}

void VersionManagerModule::QuitApplication() {
    if (auto* e = engine::Engine::CurrentOrNull()) e->RequestQuit(3);
}

void VersionManagerModule::FetchText(const std::string& url, TextBack back) {
    auto* web = WebServiceModule::InstanceOrNull();
    if (!web || web->State != ModelBaseState::Start) {
        back(false, {}, "no WebServiceModule is running");
        return;
    }
    web->Get(url, [back](engine::WebRequest& request) {
        back(request.succeeded(), request.succeeded() ? request.text() : std::string(),
             request.error());
    });
}

void VersionManagerModule::Report(VersionCheckErrorType errtype, std::function<void()> retry) {
    if (InfoOutComp) InfoOutComp->CheckVersionError(errtype, std::move(retry));
}

// Without the server's address there is nothing to compare with: the check refuses to run
// and ends at once with nothing downloaded.
bool VersionManagerModule::CanCheck() {
    if (!ResServiceUrl.empty()) return true;
    engine::Debug::LogError("VersionManagerModule has no resource server address (start "
                            "argument 0); the check does not run");
    return false;
}

void VersionManagerModule::Finish(const CompleteBack& Complete, bool downloaded) {
    if (InfoOutComp) InfoOutComp->CheckFinished();
    if (Complete) Complete(downloaded);
}

// --- the application check --------------------------------------------------------------

void VersionManagerModule::StartAppVersionCheck(CompleteBack Complete) {
    if (!CanCheck()) {
        Finish(Complete, false);
        return;
    }
    auto self = Weak();
    LocalCheckeComp->CheckeLocalVersion(
        [self, Complete](std::optional<VersionMap> local, AppModuleAssetInfo assets) {
            if (auto m = self.lock())
                m->ContrastServerVersion(std::move(local), std::move(assets), Complete);
        });
}

void VersionManagerModule::ContrastServerVersion(std::optional<VersionMap> local,
                                                 AppModuleAssetInfo localAssets,
                                                 CompleteBack Complete) {
    auto self = Weak();
    auto retry = [self, Complete] {
        if (auto m = self.lock()) m->StartAppVersionCheck(Complete);
    };
    std::string url = ServerUrl("VersionInfo.json");
    if (!local)
        engine::Debug::LogWarning("VersionManagerModule: no readable local VersionInfo.json; "
                                  "the local versions count as 0");
    FetchText(url, [self, url, retry, local = local.value_or(VersionMap{}),
                    localAssets = std::move(localAssets),
                    Complete](bool ok, const std::string& text, const std::string& error) mutable {
        auto m = self.lock();
        if (!m) return;
        if (!ok) {
            engine::Debug::LogWarning("VersionManagerModule: " + url + ": " + error);
            m->Report(VersionCheckErrorType::CannotAccessResService, retry);
            return;
        }
        std::string why;
        auto server = versionfiles::ParseVersionMap(text, &why);
        if (server && (!server->contains("ProVersion") || !server->contains("ResVersion")))
            why = "\"ProVersion\" or \"ResVersion\" is missing";
        if (!server || !why.empty()) {
            engine::Debug::LogError("VersionManagerModule: " + url +
                                    " is not a version file: " + why);
            m->Report(VersionCheckErrorType::CannotAccessResService, retry);
            return;
        }
        m->Decide(local, *server, std::move(localAssets), Complete);
    });
}

void VersionManagerModule::Decide(const VersionMap& local, const VersionMap& server,
                                  AppModuleAssetInfo localAssets, CompleteBack Complete) {
    using versionfiles::Member;
    if (Member(local, "ProVersion") < Member(server, "ProVersion")) {
        ReportAppTooOld();
        return;
    }
    if (Member(local, "ResVersion") >= Member(server, "ResVersion")) {
        Finish(Complete, false);
        return;
    }
    auto self = Weak();
    auto retry = [self, Complete] {
        if (auto m = self.lock()) m->StartAppVersionCheck(Complete);
    };
    std::string url = ServerUrl("AssetInfo.json");
    VersionContrastComp->ContrastVersion(
        url, localAssets,
        [self, server, localAssets, Complete](std::vector<ResBuileInfo> changed,
                                              AppModuleAssetInfo serverList) {
            auto m = self.lock();
            if (!m) return;
            if (changed.empty()) {
                m->Finish(Complete, false);
                return;
            }
            auto update = std::make_shared<Update>();
            update->listPath = ResourceFolder() + "/AssetInfo.json";
            update->local = localAssets;
            update->server = std::move(serverList);
            update->serverVersion = server;
            update->complete = Complete;
            m->Download(update, changed);
        },
        [self, url, retry](const std::string& why) {
            engine::Debug::LogWarning("VersionManagerModule: " + url + ": " + why);
            if (auto m = self.lock())
                m->Report(VersionCheckErrorType::CannotAccessResService, retry);
        });
}

// The application cannot go on with these resources: the box stays, so that after opening
// the download page the player still has the way out.
void VersionManagerModule::ReportAppTooOld() {
    auto self = Weak();
    Report(VersionCheckErrorType::AppVersionTooLow, [self] {
        engine::OpenURL(DownloadPage());
        if (auto m = self.lock()) m->ReportAppTooOld();
    });
}

// --- the module check -------------------------------------------------------------------

void VersionManagerModule::StartModuleVersionCheck(const std::string& ModuleName,
                                                   CompleteBack Complete) {
    if (!CanCheck()) {
        Finish(Complete, false);
        return;
    }
    std::string model = Lower(ModuleName);
    auto self = Weak();
    auto retry = [self, ModuleName, Complete] {
        if (auto m = self.lock()) m->StartModuleVersionCheck(ModuleName, Complete);
    };
    LocalCheckeComp->CheckLoadModule(
        model,
        [self, model, retry, Complete](std::optional<VersionMap>, AppModuleAssetInfo localAssets) {
            auto m = self.lock();
            if (!m) return;
            std::string url = m->ServerUrl(model + "/AssetInfo.json");
            m->VersionContrastComp->ContrastVersion(
                url, localAssets,
                [self, model, localAssets, Complete](std::vector<ResBuileInfo> changed,
                                                     AppModuleAssetInfo serverList) {
                    auto m = self.lock();
                    if (!m) return;
                    if (changed.empty()) {
                        m->Finish(Complete, false);
                        return;
                    }
                    auto update = std::make_shared<Update>();
                    update->model = model;
                    update->listPath = ResourceFolder() + "/" + model + "/AssetInfo.json";
                    update->local = localAssets;
                    update->server = std::move(serverList);
                    update->complete = Complete;
                    m->Download(update, changed);
                },
                [self, url, retry](const std::string& why) {
                    engine::Debug::LogWarning("VersionManagerModule: " + url + ": " + why);
                    if (auto m = self.lock())
                        m->Report(VersionCheckErrorType::CannotAccessResService, retry);
                });
        });
}

// --- downloading and installing ---------------------------------------------------------

void VersionManagerModule::Download(UpdatePtr update, const std::vector<ResBuileInfo>& changed) {
    std::vector<std::shared_ptr<DownloadTask>> tasks;
    for (const ResBuileInfo& entry : changed)
        tasks.push_back(std::make_shared<DownloadTask>(
            entry.Id, ServerUrl(entry.Id), StagingFolder() + "/" + entry.Id, entry.Size));
    auto self = Weak();
    auto progress = [self](DownloadTaskGroup& group, float value) {
        auto m = self.lock();
        if (!m || !m->InfoOutComp) return;
        if (group.IsComp) {
            m->InfoOutComp->UpdataView(kDownloadTitle, "下载完毕", value);
        } else if (auto task = group.CurrTask()) {
            m->InfoOutComp->UpdataView(kDownloadTitle, task->Url, value, task->Progress);
        }
    };
    auto install = [self, update](DownloadTaskGroup&,
                                  DownloadTask& task) -> VersionDownlooadComp::Verdict {
        auto m = self.lock();
        if (!m) return [] { return std::optional<bool>(false); };
        return m->Install(update, task);
    };
    auto completed = [self, update](DownloadTaskGroup& group, DownloadTask&) {
        if (auto m = self.lock()) m->FinishGroup(update, group);
    };
    bool appCheck = update->model.empty();
    auto failed = [self, appCheck](DownloadTaskGroup&, DownloadTask& task) {
        auto m = self.lock();
        if (!m) return;
        engine::Debug::LogWarning("VersionManagerModule: " + task.Url + " was not installed");
        auto retry = [self] {
            if (auto m = self.lock()) m->DownlooadComp->StartNextTask();
        };
        auto* common = appCheck ? nullptr : CommonModule::InstanceOrNull();
        if (common)
            common->ShowBox("资源下载出现错误!", retry, &VersionManagerModule::QuitApplication);
        else
            m->Report(VersionCheckErrorType::ResDownlooadError, retry);
    };
    DownlooadComp->StartDownload(std::move(tasks), progress, completed, failed, install);
}

namespace {

// What installing one file needs, copied so that a worker thread can do it alone.
struct InstallJob {
    std::string file;     // the downloaded file
    std::string url;      // where it came from, for the log lines
    std::string id;       // its bundle id
    std::string md5;      // the digest the server's list gives
    std::string target;   // where it goes in the resource folder
    std::string listPath; // the local asset list
    std::string listJson; // the list with this file's entry replaced
};

// Worker thread: the digest, the copy and the list, each replacing its file whole. Returns the
// error line, empty on success.
std::string RunInstall(const InstallJob& job) {
    std::string digest = versionfiles::Md5OfFile(job.file);
    if (!versionfiles::SameDigest(digest, job.md5)) {
        std::error_code ec;
        std::filesystem::remove(job.file, ec);
        return "VersionManagerModule: " + job.url + " arrived with the MD5 " +
               (digest.empty() ? std::string("(unreadable)") : digest) +
               " where the asset list gives " + job.md5 + "; it is not installed";
    }
    std::string why;
    if (!versionfiles::CopyFileReplacing(job.file, job.target, &why))
        return "VersionManagerModule: cannot install " + job.id + ": " + why;
    if (!versionfiles::WriteFileReplacing(job.listPath, job.listJson, &why))
        return "VersionManagerModule: cannot write the asset list: " + why;
    return {};
}

} // namespace

// A file that arrived is installed only when its digest is the one the server's list gives;
// the copy and the rewritten list each replace their file whole. Any failure leaves the
// installed file and the list as they were and fails the download, so its retry fetches the
// file again. The digest and the copies run on a worker thread: for a bundle of megabytes they
// take tens of milliseconds, most of it waiting for the disk.
std::function<std::optional<bool>()> VersionManagerModule::Install(const UpdatePtr& update,
                                                                   DownloadTask& task) {
    auto entry = update->server.AppResInfo.find(task.Id);
    if (entry == update->server.AppResInfo.end()) {
        engine::Debug::LogError("VersionManagerModule: " + task.Id +
                                " is not in the server's list");
        return [] { return std::optional<bool>(false); };
    }
    AppModuleAssetInfo next = update->local;
    next.AppResInfo.insert_or_assign(task.Id, entry->second);
    InstallJob job{task.FileName,
                   task.Url,
                   task.Id,
                   entry->second.Md5,
                   ResourceFolder() + "/" + task.Id,
                   update->listPath,
                   versionfiles::AssetListJson(next)};
    auto pending = std::make_shared<std::future<std::string>>(
        std::async(std::launch::async, [job = std::move(job)] { return RunInstall(job); }));
    auto answer = std::make_shared<std::optional<bool>>();
    ResBuileInfo info = entry->second;
    std::string id = task.Id;
    return [pending, answer, update, info, id]() -> std::optional<bool> {
        if (*answer || pending->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return *answer;
        std::string error = pending->get();
        if (!error.empty()) {
            engine::Debug::LogError(error);
            *answer = false;
            return *answer;
        }
        update->local.AppResInfo.insert_or_assign(id, info);
        update->installed.push_back(id);
        engine::Debug::Log("VersionManagerModule installed " + id);
        *answer = true;
        return *answer;
    };
}

void VersionManagerModule::FinishGroup(UpdatePtr update, DownloadTaskGroup& group) {
    if (!group.IsComp) return;
    group.UpdateDownloadProgress(0); // a complete group reports its end: "下载完毕"
    StoreVersionAndFinish(std::move(update));
}

// The server's version file goes in only after every file of the update: an update cut
// short keeps the old version, so the next check resumes it.
void VersionManagerModule::StoreVersionAndFinish(UpdatePtr update) {
    if (update->model.empty()) {
        std::string why;
        if (!versionfiles::WriteFileReplacing(ResourceFolder() + "/VersionInfo.json",
                                              versionfiles::VersionMapJson(update->serverVersion),
                                              &why)) {
            engine::Debug::LogError("VersionManagerModule: cannot write the version file: " + why);
            auto self = Weak();
            Report(VersionCheckErrorType::ResDownlooadError, [self, update] {
                if (auto m = self.lock()) m->StoreVersionAndFinish(update);
            });
            return;
        }
    }
    try {
        FilesTools::ClearDirectory(StagingFolder());
    } catch (const std::exception& e) {
        engine::Debug::LogWarning(std::string("VersionManagerModule: the staging folder stays: ") +
                                  e.what());
    }
    RefreshResources(update->model, update->installed);
    Finish(update->complete, true);
}

} // namespace ormek
