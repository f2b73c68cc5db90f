/*
 * Supplies the version map and asset list of the resource folder, filling that folder from the
 * packed archive when needed. CheckeLocalVersion reads the version file and either unpacks at once
 * or lets CheckeAppInside compare it with the application's version. Unpacking runs as a coroutine
 * on the module, which reads the archive, unzips it and then reads the folder's files again for
 * the callback. The component or its module may go away while the coroutine waits, so it holds
 * only weak references across frames and checks them after each wait.
 */
#include "ormek/Modules/VersionManagerModule/LocalVersionCheckeComp.h"

#include <charconv>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/net/WebRequest.h"
#include "ormek/AppConfig.h"
#include "ormek/Modules/FileTools/FilesTools.h"
#include "ormek/Modules/FileTools/ZipTools.h"
#include "ormek/Modules/VersionManagerModule/VersionManagerModule.h"

namespace ormek {

namespace {

constexpr const char* kUnpackTitle = "初次运行解压资源文件";

std::string ResourceFolder() {
    return AppConfig::AppAssetBundleAddress();
}

// The application's version as a number: its leading decimal ("0.1.0" reads 0.1).
double ApplicationVersionNumber() {
    std::string text = engine::Application::version();
    double v = 0;
    // from_chars leaves v at 0 when the text does not begin with a number, so such an application
    // never counts as newer than a ProVersion of 0 or more.
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

} // namespace

void LocalVersionCheckeComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<VersionManagerModule>::Load(module, agr);
    ModelCompBase<>::LoadEnd();
}

std::optional<VersionMap> LocalVersionCheckeComp::ReadLocalVersion() {
    std::string path = ResourceFolder() + "/VersionInfo.json";
    // A missing file is the normal first run and is not logged, while a file that cannot be parsed
    // is. Both return nothing, which makes CheckeLocalVersion unpack.
    if (!FilesTools::IsKeepFileOrDirectory(path)) return std::nullopt;
    std::string why;
    auto map = versionfiles::ParseVersionMap(FilesTools::ReadFileToStr(path), &why);
    if (!map) engine::Debug::LogWarning(path + " is not a version file: " + why);
    return map;
}

AppModuleAssetInfo LocalVersionCheckeComp::ReadAssetList(const std::string& path) {
    AppModuleAssetInfo list;
    if (!FilesTools::IsKeepFileOrDirectory(path)) return list;
    std::string why;
    // The parser fills the list only on success, so after a failure the list returned is still
    // empty.
    if (!versionfiles::ReadAssetList(FilesTools::ReadFileToStr(path), list, &why))
        engine::Debug::LogWarning(path + " is not an asset list (" + why +
                                  "); every bundle of the server counts as changed");
    return list;
}

void LocalVersionCheckeComp::CheckeLocalVersion(CallBackType CallBack) {
    auto local = ReadLocalVersion();
    if (!local) {
        // A first run, or a version file nobody can trust: the packed archive sets the folder up.
        AssemblyLocalVersion(std::move(CallBack));
        return;
    }
    CheckeAppInside(std::move(local), ReadAssetList(ResourceFolder() + "/AssetInfo.json"),
                    std::move(CallBack));
}

void LocalVersionCheckeComp::CheckeAppInside(std::optional<VersionMap> LocalVersion,
                                             AppModuleAssetInfo LocalAssetInfo,
                                             CallBackType CallBack) {
    // A missing map or a missing "ProVersion" counts as 0. Application 1.2 against ProVersion 1.1
    // unpacks; 1.1 against 1.1 hands on what was read.
    double pro = LocalVersion ? versionfiles::Member(*LocalVersion, "ProVersion") : 0.0;
    if (ApplicationVersionNumber() > pro) {
        AssemblyLocalVersion(std::move(CallBack));
        return;
    }
    CallBack(std::move(LocalVersion), std::move(LocalAssetInfo));
}

void LocalVersionCheckeComp::AssemblyLocalVersion(CallBackType CallBack) {
    if (auto* m = MyModule; m && m->InfoOutComp)
        m->InfoOutComp->UpdataView(kUnpackTitle, "开始解压资源文件", 0);
    // The coroutine takes this as a weak pointer, so a running unpack does not keep the component
    // alive.
    auto self = std::static_pointer_cast<LocalVersionCheckeComp>(shared_from_this());
    if (!MyModule || !MyModule->StartCoroutine(Assemble(self, std::move(CallBack))))
        engine::Debug::LogError("VersionManagerModule cannot run the unpack routine");
}

void LocalVersionCheckeComp::CheckLoadModule(const std::string& ModuleName, CallBackType CallBack) {
    // Model folders are looked up in lower case: "Shop" reads shop/AssetInfo.json under the
    // resource folder.
    std::string model = ModuleName;
    for (auto& c : model)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    CallBack(std::nullopt, ReadAssetList(ResourceFolder() + "/" + model + "/AssetInfo.json"));
}

// Whether the archive could not be read or not be unpacked, the player may try again.
void LocalVersionCheckeComp::ReportUnpackFailure(CallBackType CallBack) {
    auto* m = MyModule;
    if (!m) return;
    // The output may hold the retry action for a long time, so the action holds the component
    // weakly and does nothing once it is gone. It passes on a copy of CallBack and can therefore
    // run more than once.
    std::weak_ptr<ModelCompBase<>> weak = weak_from_this();
    m->Report(VersionCheckErrorType::ResDownlooadError, [weak, CallBack] {
        if (auto self = std::static_pointer_cast<LocalVersionCheckeComp>(weak.lock()))
            self->AssemblyLocalVersion(CallBack);
    });
}

engine::Routine LocalVersionCheckeComp::Assemble(std::weak_ptr<LocalVersionCheckeComp> self,
                                                 CallBackType CallBack) {
    std::string path = AppConfig::GetstreamingAssetsPath() + "/Res.zip";
    auto request = engine::WebRequest::Get(engine::WebRequest::FileUrl(path));
    request->Send();
    co_yield request;
    // Either object may have gone during the wait; the coroutine then ends without calling
    // CallBack.
    auto comp = self.lock();
    if (!comp || !comp->MyModule) co_return;
    if (!request->succeeded()) {
        engine::Debug::Log(request->error());
        comp->ReportUnpackFailure(std::move(CallBack));
        co_return;
    }
    // The bytes are copied out before the request is released, so the archive is not held twice
    // while it is unpacked.
    auto bytes = std::vector<std::uint8_t>(request->data().begin(), request->data().end());
    request.reset();
    std::weak_ptr<ModelBase> module = comp->MyModule->weak_from_this();
    comp.reset(); // not held across frames: the module may close meanwhile
    // These two live in the coroutine's frame, which stays in place while the unzip runs, so the
    // callback may refer to them. Starting from false makes an unzip that never reports success
    // count as failed.
    bool ok = false;
    std::string unzipError;
    // Built before the co_yield: the compiler destroys temporaries of a co_yield expression
    // twice.
    engine::Routine unzip = ZipTools::UnzipFile(
        std::move(bytes), ResourceFolder(), AppConfig::ResZipPassword(),
        [module](const std::string& describe, float progress) {
            auto m = std::static_pointer_cast<VersionManagerModule>(module.lock());
            if (m && m->InfoOutComp) m->InfoOutComp->UpdataView(kUnpackTitle, describe, progress);
        },
        [&ok, &unzipError](bool success, const std::string& error) {
            ok = success;
            unzipError = error;
        });
    co_yield std::move(unzip);
    comp = self.lock();
    if (!comp || !comp->MyModule) co_return;
    if (!ok) {
        engine::Debug::LogError("VersionManagerModule cannot unpack " + path + ": " + unzipError);
        comp->ReportUnpackFailure(std::move(CallBack));
        co_return;
    }
    // Goes straight to CallBack and not through CheckeAppInside: an archive whose ProVersion is
    // below the application's would otherwise be unpacked again without end.
    CallBack(ReadLocalVersion(), ReadAssetList(ResourceFolder() + "/AssetInfo.json"));
}

} // namespace ormek
