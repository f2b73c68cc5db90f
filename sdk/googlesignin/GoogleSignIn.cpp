/*
 * Obtains a Google identity token for an account and delivers it as a task. An account comes from
 * a chooser, from the settings or from the last successful sign-in; a worker thread then asks the
 * cloud backend for the token and completes the task. The configuration must be set first, with id
 * tokens requested and a client id given, or both sign-in calls fail. Settings and the remembered
 * account live in one shared state behind a mutex, which is not held while a chooser or the
 * backend runs.
 */
#include "sdk/googlesignin/GoogleSignIn.h"

#include <mutex>

#include "engine/core/Settings.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/internal/CloudBackend.h"
#include "sdk/firebase/internal/Jwt.h"
#include "sdk/firebase/internal/SdkThreads.h"

namespace google {
namespace {

// The mutex guards all other fields. The account is set only after a token was issued, so a
// cancelled or failed attempt does not replace it.
struct State {
    std::mutex mutex;
    std::optional<GoogleSignInConfiguration> configuration;
    GoogleAccountChooser chooser;
    GoogleAccountChooser interactive;
    std::optional<GoogleAccountChoice> lastAccount;
};

// Never freed, because a worker thread may still be finishing a sign-in while the process exits.
State& The() {
    static auto* state = new State;
    return *state;
}

std::exception_ptr Failure(GoogleSignInStatusCode status, const std::string& message) {
    return std::make_exception_ptr(SignInException(status, message));
}

// Issues the identity token for ACCOUNT on an SDK thread and ends SOURCE with the user.
void Issue(engine::TaskCompletionSource<GoogleSignInUser> source, GoogleAccountChoice account,
           std::string audience) {
    // The source is captured by value: its copies complete the same task that the caller already
    // holds.
    firebase::internal::RunOnSdkThread([source, account, audience]() mutable {
        try {
            auto backend =
                firebase::internal::BackendFor(firebase::FirebaseApp::DefaultInstance()->Options());
            GoogleSignInUser user;
            user.IdToken =
                backend->IssueGoogleIdToken(account.Email, account.DisplayName, audience);
            user.Email = account.Email;
            user.DisplayName = account.DisplayName;
            // Splits at the first space: "Ann Lee Smith" gives "Ann" and "Lee Smith". Without a
            // space the whole name is the given name and the family name stays empty.
            size_t space = account.DisplayName.find(' ');
            user.GivenName = account.DisplayName.substr(0, space);
            if (space != std::string::npos) user.FamilyName = account.DisplayName.substr(space + 1);
            // If the claims cannot be read, the user id stays empty and the sign-in still
            // succeeds.
            if (auto claims = firebase::internal::PeekJwtClaims(user.IdToken))
                user.UserId = claims->value("sub", "");
            {
                // Stored before the task completes, so a continuation that signs in silently finds
                // the account. The lock is released first, so that continuation can take it.
                std::lock_guard lock(The().mutex);
                The().lastAccount = account;
            }
            source.SetResult(std::move(user));
        } catch (const firebase::internal::BackendFailure& failure) {
            if (failure.Status() == 0)
                source.SetException(Failure(GoogleSignInStatusCode::NetworkError,
                                            "The identity service cannot be reached."));
            else if (failure.Code() == "INVALID_EMAIL")
                source.SetException(Failure(GoogleSignInStatusCode::InvalidAccount,
                                            "The account's e-mail address is not valid."));
            else
                source.SetException(Failure(GoogleSignInStatusCode::Error,
                                            "The identity service refused: " + failure.Name()));
        } catch (const std::exception& e) {
            // Ends the task for other errors too. Left to the worker pool, the exception would
            // only be logged and the caller would wait forever.
            source.SetException(Failure(GoogleSignInStatusCode::InternalError, e.what()));
        }
    });
}

} // namespace

void GoogleSignIn::SetConfiguration(const GoogleSignInConfiguration& configuration) {
    std::lock_guard lock(The().mutex);
    The().configuration = configuration;
}

std::optional<GoogleSignInConfiguration> GoogleSignIn::Configuration() {
    std::lock_guard lock(The().mutex);
    return The().configuration;
}

GoogleSignIn* GoogleSignIn::DefaultInstance() {
    static GoogleSignIn instance;
    return &instance;
}

// Chooses the account in a fixed order: an installed chooser, then the account in the settings,
// then the interactive chooser. With none of them the task is cancelled.
engine::Task<GoogleSignInUser> GoogleSignIn::SignIn() {
    engine::TaskCompletionSource<GoogleSignInUser> source;
    GoogleAccountChooser chooser, interactive;
    std::optional<GoogleSignInConfiguration> configuration;
    {
        // Copies everything out and unlocks, because a chooser may call back into this class and
        // the mutex is not recursive. Later changes do not affect this attempt.
        std::lock_guard lock(The().mutex);
        chooser = The().chooser;
        interactive = The().interactive;
        configuration = The().configuration;
    }
    // The client id becomes the token's audience, so it cannot be empty. The problem is reported
    // through the task, not thrown.
    if (!configuration || !configuration->RequestIdToken || configuration->WebClientId.empty()) {
        source.SetException(Failure(GoogleSignInStatusCode::DeveloperError,
                                    "Google sign-in is not configured for an id token."));
        return source.GetTask();
    }
    std::string audience = configuration->WebClientId;
    // May be called long after SignIn has returned, so it holds its own copies. The task stays
    // pending until the chooser calls it.
    auto answer = [source, audience](std::optional<GoogleAccountChoice> account) mutable {
        if (!account) {
            source.TrySetCanceled();
            return;
        }
        Issue(source, *account, audience);
    };
    if (chooser) {
        chooser(answer);
    } else {
        std::string email = engine::Settings::Get("google.account-email");
        if (!email.empty())
            answer(GoogleAccountChoice{email, engine::Settings::Get("google.account-name")});
        else if (interactive)
            interactive(answer);
        else
            answer(std::nullopt);
    }
    return source.GetTask();
}

// Shows no chooser, but still requests a new token. The remembered account is held in memory only,
// so this fails after a restart until SignIn has succeeded once.
engine::Task<GoogleSignInUser> GoogleSignIn::SignInSilently() {
    engine::TaskCompletionSource<GoogleSignInUser> source;
    std::optional<GoogleAccountChoice> account;
    std::optional<GoogleSignInConfiguration> configuration;
    {
        std::lock_guard lock(The().mutex);
        account = The().lastAccount;
        configuration = The().configuration;
    }
    if (!configuration || !configuration->RequestIdToken || configuration->WebClientId.empty()) {
        source.SetException(Failure(GoogleSignInStatusCode::DeveloperError,
                                    "Google sign-in is not configured for an id token."));
    } else if (!account) {
        source.SetException(
            Failure(GoogleSignInStatusCode::InvalidAccount, "No account has signed in before."));
    } else {
        Issue(source, *account, configuration->WebClientId);
    }
    return source.GetTask();
}

// Forgets the account alone; the configuration and both choosers stay for the next sign-in.
void GoogleSignIn::SignOut() {
    std::lock_guard lock(The().mutex);
    The().lastAccount.reset();
}

void GoogleSignIn::SetAccountChooser(GoogleAccountChooser chooser) {
    std::lock_guard lock(The().mutex);
    The().chooser = std::move(chooser);
}

void GoogleSignIn::SetInteractiveChooser(GoogleAccountChooser chooser) {
    std::lock_guard lock(The().mutex);
    The().interactive = std::move(chooser);
}

void GoogleSignIn::ResetForTesting() {
    std::lock_guard lock(The().mutex);
    The().configuration.reset();
    The().chooser = nullptr;
    The().interactive = nullptr;
    The().lastAccount.reset();
}

} // namespace google
