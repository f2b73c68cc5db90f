#pragma once
// The app: the options that say where the cloud services live, and the dependency check that
// must pass before any service is used.
//
// Two backends stand behind the same services. With an empty cloud URL (the default) accounts,
// records and the ranking live in an SQLite file in the player's data folder, so the game works
// offline on a fresh machine. With a cloud URL they live on a `tuoluo-cloud` server, reached over
// HTTP(S) on SDK threads.
#include <cstdint>
#include <string>

#include "engine/core/Task.h"

namespace firebase {

// The SDK's dependency status, names and values as the log shows them.
enum class DependencyStatus : int32_t {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavilableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
const char* DependencyStatusName(DependencyStatus status);

struct AppOptions {
    // Server address ("http://127.0.0.1:8787/"); empty = the local store. Setting "cloud.url".
    std::string CloudUrl;
    // Database address; empty = CloudUrl. Setting "firebase.database-url".
    std::string DatabaseUrl;
    // Sent as ?key= on account requests when set. Setting "firebase.api-key".
    std::string ApiKey;
    // The Google web client id that identity tokens must be issued for (local store).
    // Setting "google.web-client-id".
    std::string WebClientId;
    // Folder of the local store and of the analytics log; empty = the player's data folder.
    std::string DataFolder;

    // The options from the deployment settings.
    static AppOptions FromSettings();
};

class FirebaseApp {
public:
    // The name of the default app; Create with it (before first use) sets the default options.
    static constexpr const char* kDefaultAppName = "__FIRAPP_DEFAULT";

    // The default app, made from the settings on first use.
    static FirebaseApp* DefaultInstance();
    // A further app (another signed-in client in the same process, a test). Apps live until the
    // process ends; Create with a name that exists returns the existing app.
    static FirebaseApp* Create(const AppOptions& options, const std::string& name);
    static FirebaseApp* GetInstance(const std::string& name); // nullptr when unknown

    const std::string& Name() const { return name_; }
    const AppOptions& Options() const { return options_; }
    bool IsRemote() const { return !options_.CloudUrl.empty(); }

    // Checks, on an SDK thread, that the default app's services can run: the local store can be
    // opened in its folder, or the cloud URL is a usable address. Completes with the status.
    static engine::Task<DependencyStatus> CheckAndFixDependenciesAsync();
    // The same for this app.
    engine::Task<DependencyStatus> CheckDependenciesAsync();

    // For tests: forgets every app and service object (leaks them on purpose, since SDK threads
    // may still reach them) and reloads the default options on the next use.
    static void ResetForTesting();

    FirebaseApp(const FirebaseApp&) = delete;
    FirebaseApp& operator=(const FirebaseApp&) = delete;

private:
    FirebaseApp(std::string name, AppOptions options);
    std::string name_;
    AppOptions options_;
};

} // namespace firebase
