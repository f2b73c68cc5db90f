#pragma once
// Authentication: accounts by e-mail and password, anonymous accounts and Google identity
// tokens, with one current user per app. Every ...Async call returns at once; its task ends on
// an SDK thread, faulted with a FirebaseException whose ErrorCode() is an AuthError.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "sdk/firebase/AuthError.h"
#include "sdk/firebase/FirebaseApp.h"

namespace firebase::auth {

class FirebaseAuth;

struct UserProfile {
    std::string DisplayName;
    std::string PhotoUrl;
};

// A signed-in account as it was when the task or CurrentUser() delivered it.
class FirebaseUser {
public:
    FirebaseUser() = default;
    const std::string& UserId() const { return userId_; }
    const std::string& DisplayName() const { return displayName_; }
    const std::string& PhotoUrl() const { return photoUrl_; } // empty when there is none
    const std::string& Email() const { return email_; }
    bool IsAnonymous() const { return anonymous_; }
    const std::string& ProviderId() const { return providerId_; } // "password", "google.com"...

    // Updates this user's profile; only the members of PROFILE that are not empty change.
    // Faults with NoSignedInUser when this user is no longer the current user of its app.
    engine::Task<> UpdateUserProfileAsync(const UserProfile& profile) const;

private:
    friend class FirebaseAuth;
    FirebaseAuth* auth_ = nullptr;
    std::string userId_, displayName_, photoUrl_, email_, providerId_;
    bool anonymous_ = false;
};

// What a sign-in proves; made by a provider.
class Credential {
public:
    const std::string& Provider() const { return provider_; }
    bool IsValid() const { return !provider_.empty() && !idToken_.empty(); }

private:
    friend class GoogleAuthProvider;
    friend class FirebaseAuth;
    std::string provider_, idToken_, accessToken_;
};

class GoogleAuthProvider {
public:
    // A Google credential from an identity token; the access token may be empty.
    static Credential GetCredential(const std::string& idToken, const std::string& accessToken);
};

class FirebaseAuth {
public:
    static FirebaseAuth* DefaultInstance();
    static FirebaseAuth* GetAuth(FirebaseApp* app);

    FirebaseApp* App() const { return app_; }

    engine::Task<FirebaseUser> CreateUserWithEmailAndPasswordAsync(const std::string& email,
                                                                   const std::string& password);
    engine::Task<FirebaseUser> SignInWithEmailAndPasswordAsync(const std::string& email,
                                                               const std::string& password);
    engine::Task<FirebaseUser> SignInAnonymouslyAsync();
    engine::Task<FirebaseUser> SignInWithCredentialAsync(const Credential& credential);
    // Forgets the current user. A sign-in still running makes its user current when it ends.
    void SignOut();

    // The current user, nullopt when nobody is signed in. Any thread.
    std::optional<FirebaseUser> CurrentUser() const;

    FirebaseAuth(const FirebaseAuth&) = delete;
    FirebaseAuth& operator=(const FirebaseAuth&) = delete;
    ~FirebaseAuth();

    struct State; // internal: the session shared with the database of the same app

    State& Session() const { return *state_; }

    // A user value for an account (internal).
    static FirebaseUser MakeUser(FirebaseAuth* auth, const std::string& uid,
                                 const std::string& displayName, const std::string& photoUrl,
                                 const std::string& email, const std::string& provider,
                                 bool anonymous);

private:
    explicit FirebaseAuth(FirebaseApp* app);
    friend class FirebaseUser;
    FirebaseApp* app_;
    std::shared_ptr<State> state_;
};

} // namespace firebase::auth
