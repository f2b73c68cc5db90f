/*
 * Keeps a process-wide registry of named apps and reports whether an app's backend can be used.
 * DefaultInstance looks up the default name and, on a miss, goes through Create with the options
 * from the settings; Create and GetInstance work on the same map under one mutex.
 * CheckDependenciesAsync takes a copy of the options to an SDK thread and answers with a status:
 * with a cloud URL the addresses are judged, without one the local store is opened.
 */
#include "sdk/firebase/FirebaseApp.h"

#include <map>
#include <mutex>

#include "engine/core/Settings.h"
#include "sdk/firebase/internal/CloudBackend.h"
#include "sdk/firebase/internal/RemoteBackend.h"
#include "sdk/firebase/internal/SdkThreads.h"

namespace firebase {
namespace {

constexpr const char* kDefaultName = FirebaseApp::kDefaultAppName;

// Allocated once and not freed, like the map below, so that an SDK thread still running at process
// exit does not touch a destroyed object.
std::mutex& RegistryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::map<std::string, FirebaseApp*>& Registry() {
    static auto* apps = new std::map<std::string, FirebaseApp*>;
    return *apps;
}

} // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available:
        return "Available";
    case DependencyStatus::UnavailableDisabled:
        return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
        return "UnavailableInvalid";
    case DependencyStatus::UnavilableMissing:
        return "UnavilableMissing";
    case DependencyStatus::UnavailablePermission:
        return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdaterequired:
        return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableUpdating:
        return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther:
        return "UnavailableOther";
    }
    // Reached when a number outside the enum was cast to DependencyStatus. The switch has no
    // default case, so the compiler can warn about a new enumerator.
    return "UnavailableOther";
}

// DataFolder is not filled here; it stays empty, which stands for the player's data folder.
AppOptions AppOptions::FromSettings() {
    AppOptions o;
    o.CloudUrl = engine::Settings::Get("cloud.url");
    o.DatabaseUrl = engine::Settings::Get("firebase.database-url");
    o.ApiKey = engine::Settings::Get("firebase.api-key");
    o.WebClientId = engine::Settings::Get("google.web-client-id");
    return o;
}

FirebaseApp::FirebaseApp(std::string name, AppOptions options)
    : name_(std::move(name)), options_(std::move(options)) {}

FirebaseApp* FirebaseApp::DefaultInstance() {
    {
        // The lock ends with this block because Create takes the same non-recursive mutex. If two
        // threads both miss, Create looks at the slot again and gives both the same app.
        std::lock_guard lock(RegistryMutex());
        auto found = Registry().find(kDefaultName);
        if (found != Registry().end()) return found->second;
    }
    return Create(AppOptions::FromSettings(), kDefaultName);
}

FirebaseApp* FirebaseApp::Create(const AppOptions& options, const std::string& name) {
    std::lock_guard lock(RegistryMutex());
    auto& slot = Registry()[name];
    // For a new name operator[] has just inserted a null pointer, filled here. For a known name
    // OPTIONS is ignored.
    if (!slot) slot = new FirebaseApp(name, options);
    return slot;
}

FirebaseApp* FirebaseApp::GetInstance(const std::string& name) {
    std::lock_guard lock(RegistryMutex());
    // Uses find because operator[] would leave a null entry for an unknown name, and
    // DefaultInstance returns whatever entry it finds.
    auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second;
}

engine::Task<DependencyStatus> FirebaseApp::CheckAndFixDependenciesAsync() {
    return DefaultInstance()->CheckDependenciesAsync();
}

engine::Task<DependencyStatus> FirebaseApp::CheckDependenciesAsync() {
    engine::TaskCompletionSource<DependencyStatus> source;
    // The task works on this copy, so it does not need the app object.
    AppOptions options = options_;
    internal::RunOnSdkThread([source, options]() mutable {
        if (!options.CloudUrl.empty()) {
            bool usable =
                internal::IsUsableCloudUrl(options.CloudUrl) &&
                (options.DatabaseUrl.empty() || internal::IsUsableCloudUrl(options.DatabaseUrl));
            source.SetResult(usable ? DependencyStatus::Available
                                    : DependencyStatus::UnavailableInvalid);
            return;
        }
        try {
            // Getting the backend is the whole test: an exception from it becomes a status, not a
            // fault of the task.
            internal::BackendFor(options);
            source.SetResult(DependencyStatus::Available);
        } catch (const std::exception&) {
            // The local store cannot be opened in the data folder.
            source.SetResult(DependencyStatus::UnavailablePermission);
        }
    });
    return source.GetTask();
}

void FirebaseApp::ResetForTesting() {
    std::lock_guard lock(RegistryMutex());
    // Drops the pointers without deleting the apps, so pointers handed out earlier stay valid.
    Registry().clear();
}

} // namespace firebase
