#pragma once
// Authentication of the cloud services: each operation forwards to the SDK's default
// authentication object and hands back its task unchanged. The tasks end on SDK threads;
// callers that touch the scene continue them on the main loop (ContinueWithOnMainThread).
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "ormek/ModelCompBase.h"
#include "sdk/firebase/FirebaseAuth.h"

namespace ormek {

class FirebaseModule;
extern template class ModelCompBase<FirebaseModule>;

class Firebase_Auth_Comp : public ModelCompBase<FirebaseModule> {
public:
    void Load(ModelBase* module, const Args& agr) override;

    engine::Task<firebase::auth::FirebaseUser>
    CreateUserWithEmailAsync(const std::string& email, const std::string& password);
    engine::Task<firebase::auth::FirebaseUser> SigninWithEmailAsync(const std::string& email,
                                                                    const std::string& password);
    engine::Task<firebase::auth::FirebaseUser> SignInAnonymouslyAsync();
    // A Google credential from IdToken with no access token, then sign-in with it.
    engine::Task<firebase::auth::FirebaseUser> SigninWithGoogleAsync(const std::string& IdToken);
    // Throws firebase::FirebaseException (NoSignedInUser) at once when nobody is signed in.
    engine::Task<> UpdateUserProfileAsync(const firebase::auth::UserProfile& profile);
    // Signs out of the cloud account only.
    void SginOut();

    // The signed-in user (user id, display name, photo URL), nullopt when nobody is.
    std::optional<firebase::auth::FirebaseUser> CurrentUser() const;

protected:
    firebase::auth::FirebaseAuth* auth = nullptr;
};

} // namespace ormek
