/*
 * Signs players in and out through the SDK's default authentication object, which Load fetches and
 * stores in auth. The calls that create an account, sign in or sign out use that pointer directly,
 * so Load must come before them. CurrentUser and UpdateUserProfileAsync test the pointer first and
 * treat a component that is not loaded yet like one with nobody signed in.
 */
#include "ormek/Modules/FirebaseModule/Firebase_Auth_Comp.h"

#include "ormek/Modules/FirebaseModule/FirebaseModule.h"
#include "sdk/firebase/FirebaseException.h"

namespace ormek {

using firebase::auth::FirebaseUser;

void Firebase_Auth_Comp::Load(ModelBase* module, const Args&) {
    ModelCompBase<FirebaseModule>::Load(module, {});
    auth = firebase::auth::FirebaseAuth::DefaultInstance();
    LoadEnd();
}

engine::Task<FirebaseUser>
Firebase_Auth_Comp::CreateUserWithEmailAsync(const std::string& email,
                                             const std::string& password) {
    return auth->CreateUserWithEmailAndPasswordAsync(email, password);
}

engine::Task<FirebaseUser> Firebase_Auth_Comp::SigninWithEmailAsync(const std::string& email,
                                                                    const std::string& password) {
    return auth->SignInWithEmailAndPasswordAsync(email, password);
}

engine::Task<FirebaseUser> Firebase_Auth_Comp::SignInAnonymouslyAsync() {
    return auth->SignInAnonymouslyAsync();
}

engine::Task<FirebaseUser> Firebase_Auth_Comp::SigninWithGoogleAsync(const std::string& IdToken) {
    // Google sign-in takes two steps: the ID token is wrapped in a credential here, and only the
    // next call starts a task with it.
    firebase::auth::Credential credential =
        firebase::auth::GoogleAuthProvider::GetCredential(IdToken, "");
    return auth->SignInWithCredentialAsync(credential);
}

engine::Task<>
Firebase_Auth_Comp::UpdateUserProfileAsync(const firebase::auth::UserProfile& profile) {
    // A null auth and an absent user both end up as nullopt, so the one test below answers the two
    // cases with the same exception.
    auto user = auth ? auth->CurrentUser() : std::nullopt;
    if (!user)
        throw firebase::FirebaseException(
            static_cast<int>(firebase::auth::AuthError::NoSignedInUser),
            "There is no signed-in user.");
    return user->UpdateUserProfileAsync(profile);
}

void Firebase_Auth_Comp::SginOut() {
    auth->SignOut();
}

std::optional<FirebaseUser> Firebase_Auth_Comp::CurrentUser() const {
    return auth ? auth->CurrentUser() : std::nullopt;
}

} // namespace ormek
