/*
 * Checks the client id, gives the SDK its configuration and only then lets the base class load, so
 * the settings are in place before a loaded module is asked to SignIn.
 */
#include "ormek/Modules/GoogleSignInModule/GoogleSignInModule.h"

#include "engine/core/Debug.h"

namespace ormek {

void GoogleSignInModule::Load(const Args& agrs) {
    // The size test comes first so that an empty list is never indexed. The type must match
    // exactly: a string literal stored as const char* is refused.
    if (agrs.size() != 1 || agrs[0].type() != typeid(std::string)) {
        // Without this line a wrong start argument leaves the module silently unloaded.
        engine::Debug::LogError("GoogleSignInModule.Load: expected exactly one string argument, "
                                "the web client id; got " +
                                std::to_string(agrs.size()) + " argument(s)");
        return;
    }
    WebClientId = std::any_cast<const std::string&>(agrs[0]);
    google::GoogleSignInConfiguration configuration;
    // SigninWithGoogleAsync needs the ID token later, so it has to be requested here.
    configuration.RequestIdToken = true;
    configuration.WebClientId = WebClientId;
    google::GoogleSignIn::SetConfiguration(configuration);
    ManagerContorBase<GoogleSignInModule>::Load(agrs);
}

engine::Task<google::GoogleSignInUser> GoogleSignInModule::SignIn() {
    return google::GoogleSignIn::DefaultInstance()->SignIn();
}

} // namespace ormek
