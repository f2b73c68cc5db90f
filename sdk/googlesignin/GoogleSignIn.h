#pragma once
// Google sign-in: the player names a Google account (e-mail and name) and receives an identity
// token for it, signed by the identity service of the cloud backend (the local store's own key,
// or the server's), which FirebaseAuth accepts as a Google credential.
//
// Where the account comes from, first that applies: an account chooser when one is installed
// (a test's scripted answer); the settings "google.account-email" and "google.account-name"
// (headless runs); the interactive chooser (the window's account dialog); with none of them,
// the sign-in is cancelled.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Task.h"

namespace google {

struct GoogleSignInConfiguration {
    bool UseGameSignIn = false;
    std::string WebClientId;
    bool RequestAuthCode = false;
    bool ForceTokenRefresh = false;
    bool RequestEmail = false;
    bool RequestIdToken = false;
    bool HidePopups = false;
    std::string AccountName;
    std::vector<std::string> AdditionalScopes;
    bool RequestProfile = false;
};

struct GoogleSignInUser {
    std::string AuthCode;
    std::string Email;
    std::string IdToken;
    std::string DisplayName;
    std::string GivenName;
    std::string FamilyName;
    std::string ImageUrl;
    std::string UserId;
};

enum class GoogleSignInStatusCode : int32_t {
    SuccessCache = -1,
    Success = 0,
    InvalidAccount = 5,
    NetworkError = 7,
    InternalError = 8,
    DeveloperError = 10,
    Error = 13,
    Interrupted = 14,
    Timeout = 15,
    Canceled = 16,
};

class SignInException : public std::runtime_error {
public:
    SignInException(GoogleSignInStatusCode status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    GoogleSignInStatusCode Status() const { return status_; }

private:
    GoogleSignInStatusCode status_;
};

// The account the player chose.
struct GoogleAccountChoice {
    std::string Email;
    std::string DisplayName;
};

// Asks for an account and calls ANSWER once, on any thread: an account, or nullopt when the
// player cancelled.
using GoogleAccountChooser =
    std::function<void(std::function<void(std::optional<GoogleAccountChoice>)> answer)>;

class GoogleSignIn {
public:
    // The configuration that SignIn uses; nullopt until one is installed.
    static void SetConfiguration(const GoogleSignInConfiguration& configuration);
    static std::optional<GoogleSignInConfiguration> Configuration();

    static GoogleSignIn* DefaultInstance();

    // Interactive sign-in. Faults with SignInException (DeveloperError without a configuration
    // that requests an id token for a web client id; NetworkError when the identity service
    // cannot be reached) or is cancelled when the player cancels. Ends on an SDK thread.
    engine::Task<GoogleSignInUser> SignIn();
    // The last signed-in account again with a fresh token, without asking; faults with
    // InvalidAccount when there is none.
    engine::Task<GoogleSignInUser> SignInSilently();
    void SignOut();

    // Installs (or with an empty function removes) the account chooser.
    static void SetAccountChooser(GoogleAccountChooser chooser);
    // The chooser asked when neither an account chooser nor the settings name an account: the
    // window's account dialog (GoogleAccountDialog::Install).
    static void SetInteractiveChooser(GoogleAccountChooser chooser);

    // For tests: forgets the configuration, the chooser and the last account.
    static void ResetForTesting();
};

} // namespace google
