/*
 * Prepares the resource folder with coroutines, then serves bundles and assets from it through two
 * caches. Load leads to Prepare, which either checks the bundles on disk or unpacks the archive
 * and checks afterwards; the chain ends in ReportReady, or in Failed, which may start another
 * unpack. The coroutines keep a weak pointer across waits and lock it again before touching the
 * component. Asset requests go through LoadAssetOfKind or LoadAllOfKind to LoadAssetBundle, which
 * finds files and dependencies through ResourceInfo, so the asset list has to be in memory first.
 */
#include "ormek/Modules/ResourceModule/AssetBundleComp.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/net/WebRequest.h"
#include "ormek/AppConfig.h"
#include "ormek/Manager_ManagerModel.h"
#include "ormek/Modules/FileTools/FilesTools.h"
#include "ormek/Modules/FileTools/ZipTools.h"
#include "ormek/Modules/ResourceModule/BundleCheck.h"
#include "ormek/Modules/ResourceModule/ILoadViewComp.h"
#include "ormek/Modules/ResourceModule/ResourceModule.h"
#include "ormek/data/JsonTools.h"

namespace ormek {

namespace {

std::string Lower(std::string s) {
    // The cast is needed because std::tolower is undefined for negative values, which bytes above
    // 127 are wherever char is signed.
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A float in its shortest text that reads back the same.
std::string FloatText(float v) {
    // The shortest form of a float fits well within 32 characters, so the error code is not looked
    // at. to_chars writes no terminator; r.ptr marks the end. 0.1f gives "0.1" and 2.0f gives "2".
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The application's version as a number: its leading decimal ("0.1.0" reads 0.1).
float ApplicationVersionNumber() {
    // Parsing stops at the second dot, so "0.1.0" and "0.1.7" count as the same version. Text
    // without a leading number leaves v at 0.
    std::string text = engine::Application::version();
    float v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::string ResourceFolder() {
    return AppConfig::AppAssetBundleAddress();
}

} // namespace

// The component must already be owned by a shared_ptr, as shared_from_this requires. The result is
// weak so that a waiting coroutine or a stored callback does not keep the component alive.
std::weak_ptr<AssetBundleComp> AssetBundleComp::Self() {
    return std::static_pointer_cast<AssetBundleComp>(shared_from_this());
}

// Resets the caches, the attempt count and ready_, so a repeated Load gets its full number of
// tries. Prepare comes last because the coroutines it starts work on this state.
void AssetBundleComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<ResourceModule>::Load(module, agr);
    Bundles.clear();
    Assets.clear();
    attempts_ = 0;
    ready_ = false;
    Prepare();
}

// Bundles are unloaded explicitly before the maps let go of them, since other holders of the
// shared pointers could otherwise keep them loaded.
void AssetBundleComp::Close() {
    for (auto& [model, bundles] : Bundles)
        for (auto& [name, bundle] : bundles)
            bundle->Unload(true);
    Bundles.clear();
    Assets.clear();
    ModelCompBase<ResourceModule>::Close();
}

// The resources are current when the folder's "ProVersion" is not older than the
// application; then the asset list is read at once. Otherwise (or when the list cannot be
// read, which leaves nothing to load from) the archive is unpacked first.
void AssetBundleComp::Prepare() {
    std::string versionPath = ResourceFolder() + "/VersionInfo.json";
    // Stays false for a missing file, malformed JSON or a "ProVersion" that is not a number, and
    // each of these leads to the unpack below.
    bool current = false;
    if (FilesTools::IsKeepFileOrDirectory(versionPath)) {
        std::optional<JsonTools::Json> doc;
        try {
            doc = JsonTools::Parse(FilesTools::ReadFileToStr(versionPath));
        } catch (const std::exception&) {
            doc.reset();
        }
        if (doc && doc->is_object() && doc->contains("ProVersion") &&
            (*doc)["ProVersion"].is_number()) {
            VersionInfo = AppModuleVersionInfo{(*doc)["ProVersion"].get<float>()};
            engine::Debug::Log("version:" + engine::Application::version() + "ProVersion" +
                               FloatText(VersionInfo->ProVersion));
            // Equal versions count as current: application "0.1.0" with ProVersion 0.1 keeps the
            // folder, while "0.2.0" unpacks again.
            current = !(ApplicationVersionNumber() > VersionInfo->ProVersion);
        } else {
            engine::Debug::LogWarning(versionPath + " has no \"ProVersion\" number; the "
                                                    "resources are unpacked again");
        }
    }
    if (current) {
        if (ReadAppAssetList()) {
            // With false, damage found in the existing folder leads to a fresh unpack instead of a
            // failure.
            Manager_ManagerModel::Instance()->StartCoroutine(CheckBundles(Self(), false));
            return;
        }
        engine::Debug::LogWarning("The resource folder has no readable asset list; the "
                                  "resources are unpacked again");
    }
    Manager_ManagerModel::Instance()->StartCoroutine(AssemblyAsset(Self()));
}

// Parses into a fresh table and replaces ResourceInfo only on success, so entries of an earlier
// list do not linger. MergeAssetInfo, in contrast, adds to the table that is there.
bool AssetBundleComp::ReadAppAssetList() {
    std::string path = ResourceFolder() + "/AssetInfo.json";
    std::string text = FilesTools::ReadFileToStr(path); // logs "文件不存在:" when missing
    if (text.empty()) {
        // Empty text means a missing or an empty file. The missing one has been logged by the
        // read, so only the empty one is reported here.
        if (FilesTools::IsKeepFileOrDirectory(path)) engine::Debug::LogError(path + ": empty");
        return false;
    }
    AppModuleAssetInfo read;
    std::string why;
    if (!read.LoadAppBuileInfo(text, &why)) {
        engine::Debug::LogError(path + ": not an asset list: " + why);
        return false;
    }
    ResourceInfo = std::move(read);
    return true;
}

// Once ready_ is set, a retry still pending from Failed does nothing, since both the view's
// callback and RetryLater test it.
void AssetBundleComp::ReportReady() {
    ready_ = true;
    engine::Debug::Log("ResourceModule ready: " + std::to_string(ResourceInfo.AppResInfo.size()) +
                       " bundles listed in " + ResourceFolder());
    LoadEnd();
}

// Unpacks the packed archive into the resource folder, one file per frame.
engine::Routine AssetBundleComp::AssemblyAsset(std::weak_ptr<AssetBundleComp> self) {
    std::string path = AppConfig::GetstreamingAssetsPath() + "/Res.zip";
    engine::Debug::Log("AssemblyAsset Ready: " + path);
    auto request = engine::WebRequest::Get(engine::WebRequest::FileUrl(path));
    request->Send();
    engine::Debug::Log("AssemblyAsset Start: " + path);
    co_yield request;
    engine::Debug::Log("AssemblyAsset Result: " + path);
    // The component may have gone or lost its module while the request ran, so it is locked afresh
    // and tested before use.
    auto comp = self.lock();
    if (!comp || !comp->MyModule) co_return;
    if (!request->succeeded()) {
        engine::Debug::LogError("读取内部资源文件失败 path:" + path + " err:" + request->error());
        comp->Failed("the packed archive " + path + " cannot be read (" + request->error() + ")");
        co_return;
    }
    auto* module = dynamic_cast<ResourceModule*>(comp->MyModule);
    // The shared pointer keeps the view alive through the unpack, even if the module lets go of
    // it. Without a view the unpack runs with log lines only.
    std::shared_ptr<ILoadViewComp> view = module ? module->LoadViewComp : nullptr;
    if (view) view->Show();

    // Without its version file the folder counts as not yet unpacked, so an unpack that stops
    // half-way (the process killed) is done again on the next start.
    std::string folder = ResourceFolder();
    std::error_code ec;
    // The error_code overload does not throw, and on a first start, with no such file, there is
    // simply nothing to remove.
    std::filesystem::remove(folder + "/VersionInfo.json", ec);

    // The bytes are copied out so that the request can be given up before the long unpack, then
    // moved on into UnzipFile.
    auto bytes = std::vector<std::uint8_t>(request->data().begin(), request->data().end());
    request.reset();
    // Both results live in this coroutine's frame, so the callback's references stay valid while
    // it waits. If the callback never reports success, ok stays false and the unpack counts as
    // failed.
    bool ok = false;
    std::string unzipError;
    comp.reset(); // not held across frames: the module may close meanwhile
    // Built before the co_yield: the compiler destroys temporaries of a co_yield expression
    // twice, which would release the view captured below once too often.
    engine::Routine unzip = ZipTools::UnzipFile(
        std::move(bytes), folder, AppConfig::ResZipPassword(),
        [view](const std::string& describe, float progress) {
            if (view) view->UpdateProgress(progress, "正在解压资源:" + describe);
            engine::Debug::Log("正在解压资源 " + FloatText(progress) + ":" + describe);
        },
        [&ok, &unzipError](bool success, const std::string& error) {
            ok = success;
            unzipError = error;
        });
    co_yield std::move(unzip);
    comp = self.lock();
    if (!comp || !comp->MyModule) co_return;
    if (!ok) {
        comp->Failed("the packed archive " + path + " cannot be unpacked (" + unzipError + ")");
        co_return;
    }
    // The list is read from the folder only now, because the unpack has just written it.
    if (!comp->ReadAppAssetList()) {
        comp->Failed("the packed archive " + path + " holds no readable AssetInfo.json");
        co_return;
    }
    comp.reset();
    // Passing true makes damage found now a failure, as the files come straight from the archive.
    engine::Routine check = CheckBundles(self, true);
    co_yield std::move(check);
}

// Hashes the listed bundles over several frames, then chooses between ready, failure and a new
// unpack. The component is locked once to set up the check and again for the result.
engine::Routine AssetBundleComp::CheckBundles(std::weak_ptr<AssetBundleComp> self,
                                              bool afterUnpack) {
    const std::string folder = ResourceFolder();
    std::unique_ptr<BundleCheck> check;
    {
        // The strong pointer lives only in this block, so the frames spent hashing do not keep the
        // component alive.
        auto comp = self.lock();
        if (!comp || !comp->MyModule) co_return;
        check = std::make_unique<BundleCheck>(comp->ResourceInfo, folder);
    }
    // A few megabytes of hashing per frame.
    while (!check->Step())
        co_yield nullptr;
    const std::vector<std::string> bad = check->bad();
    auto comp = self.lock();
    if (!comp || !comp->MyModule) co_return;
    if (bad.empty()) {
        comp->ReportReady();
        co_return;
    }
    std::string names;
    for (const auto& id : bad)
        names += (names.empty() ? "" : ", ") + id;
    // Going straight back to AssemblyAsset here could repeat without end on a damaged archive.
    // Failed counts the attempts or leaves the choice to the player.
    if (afterUnpack) {
        comp->Failed("the packed archive holds damaged bundles (" + names + ")");
        co_return;
    }
    engine::Debug::LogError("Bundles damaged or missing in " + folder + ": " + names +
                            "; the resources are unpacked again");
    Manager_ManagerModel::Instance()->StartCoroutine(AssemblyAsset(self));
}

// Start-up cannot go on without resources. A view that can ask the player offers to try
// again or to quit; without one the module tries again a few times, then ends the
// application with a message, so start-up never waits for nothing.
void AssetBundleComp::Failed(const std::string& reason) {
    // Counted before the limit is tested. With kMaxAttempts at 3, the first failure makes this 1
    // and announces "attempt 2 of 3", the second announces "attempt 3 of 3", and the third gives
    // up.
    ++attempts_;
    std::string message = "The game's resources could not be prepared: " + reason + ".";
    auto* module = dynamic_cast<ResourceModule*>(MyModule);
    std::shared_ptr<ILoadViewComp> view = module ? module->LoadViewComp : nullptr;
    auto self = Self();
    // The view may call this much later, so it locks the weak pointer and starts nothing when the
    // component is gone, has no module or is ready already.
    auto retry = [self] {
        if (auto c = self.lock(); c && c->MyModule && !c->ready_)
            Manager_ManagerModel::Instance()->StartCoroutine(AssemblyAsset(self));
    };
    auto quit = [] {
        if (auto* e = engine::Engine::CurrentOrNull()) e->RequestQuit(3);
    };
    // True means the view has taken over: neither the timer nor the attempt limit applies, and the
    // next step comes from one of the two callbacks.
    if (view && view->ShowFailure(message, retry, quit)) {
        engine::Debug::LogError(message);
        return;
    }
    if (attempts_ < kMaxAttempts) {
        engine::Debug::LogError(message + " Trying again in " + FloatText(kRetrySeconds) +
                                " s (attempt " + std::to_string(attempts_ + 1) + " of " +
                                std::to_string(kMaxAttempts) + ").");
        Manager_ManagerModel::Instance()->StartCoroutine(RetryLater(self, kRetrySeconds));
        return;
    }
    engine::Debug::LogError(message + " Giving up after " + std::to_string(kMaxAttempts) +
                            " attempts; the application quits.");
    quit();
}

// Tests the component after the wait, not before it, because the module may close or become ready
// in those seconds.
engine::Routine AssetBundleComp::RetryLater(std::weak_ptr<AssetBundleComp> self, float seconds) {
    co_yield engine::SecondsRealtime{seconds};
    if (auto c = self.lock(); c && c->MyModule && !c->ready_)
        Manager_ManagerModel::Instance()->StartCoroutine(AssemblyAsset(self));
}

// --- asset lists ------------------------------------------------------------------------

void AssetBundleComp::MergeAssetInfo(const std::string& path) {
    if (!FilesTools::IsKeepFileOrDirectory(path)) return;
    std::string why;
    // LoadAppBuileInfo stores nothing when it fails, so a bad list leaves the merged entries
    // untouched.
    if (!ResourceInfo.LoadAppBuileInfo(FilesTools::ReadFileToStr(path), &why))
        engine::Debug::LogError(path + ": not an asset list: " + why);
}

void AssetBundleComp::LoadAppAssetInfo() {
    MergeAssetInfo(ResourceFolder() + "/AssetInfo.json");
}

// Only the model's name is put in lower case: "Game" reads "game/AssetInfo.json" below the
// resource folder.
void AssetBundleComp::LoadModuleAssetInfo(const std::string& ModuleName) {
    MergeAssetInfo(ResourceFolder() + "/" + Lower(ModuleName) + "/AssetInfo.json");
}

// --- bundles ----------------------------------------------------------------------------

std::shared_ptr<engine::AssetBundle>
AssetBundleComp::LoadAssetBundle(const std::string& ModelName, const std::string& BundleName) {
    std::string model = Lower(ModelName), bundle = Lower(BundleName);
    auto& loaded = Bundles[model];
    // A loaded bundle is returned at once, without going through its dependencies again.
    if (auto it = loaded.find(bundle); it != loaded.end()) return it->second;

    // The id is both the key in the asset list and the path below the resource folder, so the list
    // must name its bundles in lower case. A bundle the list does not name is not loaded, even if
    // its file exists.
    std::string id = model + "/" + bundle + Lower(AppConfig::ResFileSuffix);
    auto info = ResourceInfo.AppResInfo.find(id);
    if (info != ResourceInfo.AppResInfo.end()) {
        // Dependencies first, depth first. The build writes acyclic chains; a damaged or
        // hand-edited list may not, and following a cycle would never end.
        if (std::find(loadingIds_.begin(), loadingIds_.end(), id) != loadingIds_.end()) {
            engine::Debug::LogError("Bundle dependency cycle: " + id +
                                    " depends on itself through its dependencies");
            return nullptr;
        }
        // A copy, since loading may merge further lists into ResourceInfo.
        std::vector<std::string> deps = info->second.Dependencies;
        // The id stays on the stack only while its dependencies load. If a needs b and b needs a,
        // the inner request for a finds its id here and returns nullptr; b then loads its own
        // file, and a follows.
        loadingIds_.push_back(id);
        for (const std::string& dep : deps) {
            // Splits an id such as "game/data.zyph" into model "game" and bundle "data". The name
            // is cut at the first dot because the nested call appends the suffix itself. An entry
            // without a slash names no model and is skipped.
            size_t slash = dep.find('/');
            if (slash == std::string::npos) continue;
            std::string depModel = dep.substr(0, slash);
            std::string rest = dep.substr(slash + 1);
            // The result is ignored: a dependency that cannot be loaded logs its own error, and
            // this bundle is still tried.
            LoadAssetBundle(depModel, rest.substr(0, rest.find('.')));
        }
        loadingIds_.pop_back();
        std::string file = ResourceFolder() + "/" + id;
        if (FilesTools::IsKeepFileOrDirectory(file)) {
            // Read once and handed over whole: a bundle is megabytes, and each copy of it costs
            // the frame that loads it.
            auto ab = engine::AssetBundle::LoadFromMemory(FilesTools::ReadFileToStr(file), file);
            // Nothing is cached on failure, so the next request reads the file again.
            if (!ab) return nullptr; // damaged: the bundle's own error names the file
            Bundles[model][bundle] = ab;
            engine::Debug::Log("加载 AssetBundle ModelName =" + model + " BundleName =" + bundle);
            return ab;
        }
    }
    // Reached when the list has no such id, or when it has one but the file is not in the folder.
    engine::Debug::LogError("Bundle文件不存在 ModelName = " + model + " BundleName = " + bundle);
    return nullptr;
}

// --- assets -----------------------------------------------------------------------------

std::string AssetBundleComp::AssetKey(const std::string& bundle, const std::string& asset) {
    return asset.empty() ? Lower(bundle) : Lower(bundle) + "/" + Lower(asset);
}

// Chooses the form the bundle is asked for, in three cases. "Hero" has no slash and becomes
// "hero". "Icons/Hero.png" in bundle "UI" has a slash and a dot, so it is taken as a path and
// becomes "ui/icons/hero.png". "Icons/Hero" has a slash but no dot, and only its last part,
// "hero", is used.
std::string AssetBundleComp::GetAssetName(const std::string& asset, const std::string& bundle) {
    std::string name = Lower(asset);
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return name;
    if (name.find('.') != std::string::npos) return Lower(bundle) + "/" + name;
    return name.substr(slash + 1);
}

// Looks in the cache, then loads the bundle and lets pick take the object out of it. The kind is
// known only to pick, which the LoadAsset template supplies, so this part need not be a template.
std::shared_ptr<engine::Asset> AssetBundleComp::LoadAssetOfKind(const std::string& ModelName,
                                                                const std::string& BundleName,
                                                                const std::string& AssetName,
                                                                const Pick& pick) {
    std::string model = Lower(ModelName), bundle = Lower(BundleName), asset = Lower(AssetName);
    // The key keeps the whole given name, not the shortened one: "a/hero" and "b/hero" are cached
    // apart although the bundle is asked for "hero" both times.
    std::string key = AssetKey(bundle, asset);
    // The pick decides the kind: a cached object of another kind gives nothing, silently.
    auto& cache = Assets[model];
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto ab = LoadAssetBundle(model, bundle);
    if (!ab) return nullptr;
    auto found = pick(*ab, GetAssetName(asset, bundle));
    if (!found) {
        engine::Debug::LogError("Asset文件不存在 ModelName = " + model + " BundleName = " + bundle +
                                " AssetName = " + asset);
        return nullptr;
    }
    // Only a found asset is stored, so a failed request is tried again in full next time.
    Assets[model][key] = found;
    return found;
}

std::vector<std::shared_ptr<engine::Asset>>
AssetBundleComp::LoadAllOfKind(const std::string& ModelName, const std::string& BundleName,
                               const std::string& AssetName, const PickAll& pick) {
    std::string model = Lower(ModelName), bundle = Lower(BundleName), asset = Lower(AssetName);
    Assets[model];
    // The asset cache is filled below but not consulted, since it cannot tell whether a whole set
    // is in it.
    auto ab = LoadAssetBundle(model, bundle);
    if (!ab) return {};
    auto found = pick(*ab, asset.empty() ? std::string() : GetAssetName(asset, bundle));
    // Finding nothing is an error only for a named asset. Without a name it just means that the
    // bundle holds no object of that kind.
    if (found.empty() && !asset.empty()) {
        engine::Debug::LogError("Asset文件不存在 ModelName = " + model + " BundleName = " + bundle +
                                " AssetName = " + asset);
        return {};
    }
    for (auto& a : found)
        Assets[model][Lower(a->name)] = a;
    return found;
}

std::optional<std::string> AssetBundleComp::LoadLuaFile(const std::string& ModelName,
                                                        const std::string& BundlePath,
                                                        const std::string& AssetName) {
    std::string model = Lower(ModelName);
    std::string key = AssetKey(BundlePath, AssetName);
    auto& cache = Assets[model];
    // A cached object of another kind would make LoadAsset return nothing without a message, so
    // that case is caught and logged first.
    if (auto it = cache.find(key);
        it != cache.end() && !std::dynamic_pointer_cast<engine::TextAsset>(it->second)) {
        engine::Debug::LogError(model + "No Find :" + key);
        return std::nullopt;
    }
    auto text = LoadAsset<engine::TextAsset>(model, BundlePath, AssetName);
    if (!text) return std::nullopt;
    return text->bytes();
}

// Schema files are text assets like scripts, so they share the same keys, cache and error
// messages.
std::optional<std::string> AssetBundleComp::LoadProtoFile(const std::string& ModelName,
                                                          const std::string& BundlePath,
                                                          const std::string& AssetName) {
    return LoadLuaFile(ModelName, BundlePath, AssetName);
}

// --- unloading --------------------------------------------------------------------------

void AssetBundleComp::UnloadAsset(const std::string& ModelName, const std::string& BundleName,
                                  const std::string& AssetName) {
    auto model = Assets.find(Lower(ModelName));
    if (model == Assets.end()) return;
    // The key is built from the names as given, so they must match those used for loading apart
    // from case.
    auto it = model->second.find(AssetKey(BundleName, AssetName));
    if (it == model->second.end()) return;
    // Released while the entry still holds it; after the erase, the iterator would no longer be
    // valid.
    engine::ReleaseAsset(it->second);
    model->second.erase(it);
}

// Removes only this bundle. Dependencies loaded along with it stay in Bundles, and a later
// LoadAssetBundle reads this bundle's file again.
void AssetBundleComp::UnloadBundle(const std::string& ModelName, const std::string& BundleName) {
    auto model = Bundles.find(Lower(ModelName));
    if (model == Bundles.end()) return;
    auto it = model->second.find(Lower(BundleName));
    if (it == model->second.end()) return;
    it->second->Unload(true);
    model->second.erase(it);
}

void AssetBundleComp::UnloadModel(const std::string& ModelName) {
    std::string model = Lower(ModelName);
    if (auto b = Bundles.find(model); b != Bundles.end()) {
        for (auto& [name, bundle] : b->second)
            bundle->Unload(true);
        Bundles.erase(b);
    }
    if (auto a = Assets.find(model); a != Assets.end()) {
        // The model's assets are moved out and its entry erased before any is released, so the
        // loop walks a local map that nothing reached through ReleaseAsset can change.
        auto assets = std::move(a->second);
        Assets.erase(a);
        for (auto& [key, asset] : assets)
            engine::ReleaseAsset(asset);
    }
}

} // namespace ormek
