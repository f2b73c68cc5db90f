/*
 * Picks the backend for a set of app options, local when CloudUrl is empty and remote otherwise,
 * and hands the same shared instance to callers whose options give the same key.
 */
#include "sdk/firebase/internal/CloudBackend.h"

#include <map>
#include <mutex>

#include "engine/core/Application.h"
#include "sdk/firebase/internal/LocalBackend.h"
#include "sdk/firebase/internal/RemoteBackend.h"

namespace firebase::internal {

std::string BackendFailure::Code() const {
    size_t cut = name_.find(" : ");
    return cut == std::string::npos ? name_ : name_.substr(0, cut);
}

std::string DataFolderFor(const AppOptions& options) {
    return options.DataFolder.empty() ? engine::Application::persistentDataPath()
                                      : options.DataFolder;
}

std::shared_ptr<CloudBackend> BackendFor(const AppOptions& options) {
    static std::mutex mutex;
    static auto* backends = new std::map<std::string, std::shared_ptr<CloudBackend>>;
    // The folder is resolved before it enters the key, so an empty DataFolder and the default path
    // spelled out share one backend.
    std::string key =
        options.CloudUrl.empty()
            ? "local|" + DataFolderFor(options) + "|" + options.WebClientId
            : "remote|" + options.CloudUrl + "|" + options.DatabaseUrl + "|" + options.ApiKey;
    std::lock_guard lock(mutex);
    auto& slot = (*backends)[key];
    // The lock is held while building, so two threads cannot create the same backend twice.
    if (!slot) {
        if (options.CloudUrl.empty())
            slot = MakeLocalBackend(DataFolderFor(options), options.WebClientId);
        else
            slot = MakeRemoteBackend(options);
    }
    return slot;
}

} // namespace firebase::internal
