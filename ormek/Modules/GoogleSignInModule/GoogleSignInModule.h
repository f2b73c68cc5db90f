#pragma once
// Google sign-in: configured at load with the OAuth web client id (the one argument), then
// SignIn() asks the player for a Google account and returns the SDK's task of the signed-in
// Google user, whose IdToken Firebase_Auth_Comp::SigninWithGoogleAsync accepts.
#include <string>

#include "engine/core/Task.h"
#include "ormek/ManagerContorBase.h"
#include "sdk/googlesignin/GoogleSignIn.h"

namespace ormek {

class GoogleSignInModule : public ManagerContorBase<GoogleSignInModule> {
public:
    using ManagerContorBase<GoogleSignInModule>::Load;
    // AGRS must hold exactly one string, the web client id; otherwise an error is logged and the
    // module never finishes loading.
    void Load(const Args& agrs) override;

    engine::Task<google::GoogleSignInUser> SignIn();

private:
    std::string WebClientId;
};

} // namespace ormek
