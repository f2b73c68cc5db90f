/*
 * Signs accounts in through the app's backend and keeps the resulting session, from which the
 * database of the same app also takes its tokens. A sign-in runs on an SDK thread through RunAuth;
 * Install turns the JSON answer into the session, and the FirebaseUser it returns is a copy of
 * that data. FreshIdToken hands out the session's token and renews it close to its expiry. The
 * session is guarded by the mutex in State, which is not held during backend calls. Backend
 * failures are translated by MapFailure before they reach the task.
 */
#include "sdk/firebase/FirebaseAuth.h"

#include <map>

#include "sdk/firebase/FirebaseException.h"
#include "sdk/firebase/internal/AuthSession.h"
#include "sdk/firebase/internal/SdkThreads.h"

namespace firebase::auth {
namespace {

using internal::BackendFailure;
using nlohmann::json;

// Tokens are renewed this long before they expire, so that a request never carries one that
// runs out on the way.
constexpr int64_t kRenewSeconds = 300;

// MESSAGE points to a string literal, so a Mapped can be copied and returned freely.
struct Mapped {
    AuthError code;
    const char* message;
};

// Looks the failure up by its code first. An unknown code with status 429 still counts as too many
// attempts; other unknown codes become the general Failure, so the caller gets an AuthError in
// each case.
Mapped MapFailure(const BackendFailure& failure) {
    static const std::map<std::string, Mapped> kByName = {
        {"EMAIL_EXISTS",
         {AuthError::EmailAlreadyInUse, "The email address is already in use by another account."}},
        {"INVALID_PASSWORD",
         {AuthError::WrongPassword,
          "The password is invalid or the user does not have a password."}},
        {"EMAIL_NOT_FOUND",
         {AuthError::UserNotFound, "There is no user record corresponding to this identifier."}},
        {"USER_NOT_FOUND",
         {AuthError::UserNotFound, "There is no user record corresponding to this identifier."}},
        {"INVALID_EMAIL", {AuthError::InvalidEmail, "The email address is badly formatted."}},
        {"MISSING_EMAIL", {AuthError::MissingEmail, "An email address must be provided."}},
        {"MISSING_PASSWORD", {AuthError::MissingPassword, "A password must be provided."}},
        {"WEAK_PASSWORD",
         {AuthError::WeakPassword,
          "The given password is invalid: at least 6 characters are needed."}},
        {"INVALID_ID_TOKEN",
         {AuthError::InvalidUserToken, "The user's credential is no longer valid. Sign in again."}},
        {"INVALID_REFRESH_TOKEN",
         {AuthError::InvalidUserToken, "The user's credential is no longer valid. Sign in again."}},
        {"TOKEN_EXPIRED",
         {AuthError::UserTokenExpired, "The user's credential has expired. Sign in again."}},
        {"USER_DISABLED", {AuthError::UserDisabled, "The user account has been disabled."}},
        {"TOO_MANY_ATTEMPTS_TRY_LATER",
         {AuthError::TooManyRequests, "Too many attempts from this device. Try again later."}},
        {"INVALID_IDP_RESPONSE",
         {AuthError::InvalidCredential, "The supplied credential is malformed or has expired."}},
        {"OPERATION_NOT_ALLOWED",
         {AuthError::OperationNotAllowed, "This sign-in method is not enabled."}},
        {"NETWORK_ERROR",
         {AuthError::NetworkRequestFailed,
          "A network error (timeout, interrupted connection or unreachable "
          "host) has occurred."}},
    };
    auto found = kByName.find(failure.Code());
    if (found != kByName.end()) return found->second;
    if (failure.Status() == 429) return kByName.at("TOO_MANY_ATTEMPTS_TRY_LATER");
    return {AuthError::Failure, "An internal error has occurred."};
}

FirebaseException AuthException(AuthError code, const std::string& message) {
    return FirebaseException(static_cast<int>(code), message);
}

// Runs WORK on an SDK thread; its failures become the task's fault as authentication errors.
template <class T, class Work> engine::Task<T> RunAuth(Work work) {
    // The source is copied into the work and the task is taken from the one kept here, so both
    // refer to the same completion.
    engine::TaskCompletionSource<T> source;
    internal::RunOnSdkThread([source, work = std::move(work)]() mutable {
        try {
            // A void task is completed without a value, so the two forms need separate branches;
            // if constexpr compiles just the one that fits T.
            if constexpr (std::is_void_v<T>) {
                work();
                source.SetResult();
            } else {
                source.SetResult(work());
            }
        } catch (const BackendFailure& failure) {
            Mapped m = MapFailure(failure);
            source.SetException(AuthException(m.code, m.message));
        } catch (const FirebaseException& e) {
            // Errors thrown by the work itself, such as the check for an empty e-mail address,
            // already carry their AuthError code and pass through unchanged.
            source.SetException(e);
        } catch (const std::exception& e) {
            source.SetException(AuthException(AuthError::Failure, e.what()));
        }
    });
    return source.GetTask();
}

// Seconds of validity from an answer, accepted as a JSON integer or as a string: 1800 and "1800"
// both give 1800. A missing field, another type or text that stoll rejects gives 3600.
int64_t ExpiresIn(const json& answer, const char* key) {
    auto it = answer.find(key);
    if (it == answer.end()) return 3600;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (...) {
        }
    }
    return 3600;
}

// A missing field and one that is not a string both give an empty string, so callers test for
// empty alone and a null in the answer does not throw.
std::string Text(const json& answer, const char* key) {
    auto it = answer.find(key);
    return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// Asks for the backend by the app's options on each call; the session state holds no backend of
// its own.
std::shared_ptr<internal::CloudBackend> FirebaseAuth::State::Backend() const {
    return internal::BackendFor(app->Options());
}

// Returns the ID token for a request, renewed first when it is about to expire, or an empty string
// when nobody is signed in. It may block on the network, so it belongs on an SDK thread. Failures
// to renew do not throw; the old token is returned instead.
std::string FirebaseAuth::State::FreshIdToken() {
    Session copy;
    {
        std::lock_guard lock(mutex);
        if (!session) return {};
        // Works on a copy so that the mutex is free during the renewal; otherwise CurrentUser and
        // SignOut would wait for the network.
        copy = *session;
    }
    // With expiresAt 10000 the stored token is used up to second 9699; from 9700 on, 300 seconds
    // before the end, it is renewed.
    if (copy.expiresAt - kRenewSeconds > internal::NowSeconds()) return copy.idToken;
    try {
        json answer = Backend()->Refresh(copy.refreshToken);
        // Renewal answers use names such as id_token and expires_in, while the sign-in answers
        // read by Install use idToken and expiresIn.
        std::string token = Text(answer, "id_token");
        if (token.empty()) return copy.idToken;
        std::lock_guard lock(mutex);
        // The user may have signed out or changed during the renewal. The new token is then
        // returned to this caller but not stored, so it cannot end up in another account's
        // session.
        if (session && session->uid == copy.uid) {
            session->idToken = token;
            std::string refresh = Text(answer, "refresh_token");
            // An answer without a refresh token leaves the old one in place for the next renewal.
            if (!refresh.empty()) session->refreshToken = refresh;
            session->expiresAt = internal::NowSeconds() + ExpiresIn(answer, "expires_in");
        }
        return token;
    } catch (const std::exception&) {
        return copy.idToken; // the backend refuses it and says why
    }
}

// Checks on the calling thread that this user is still current and otherwise returns a task that
// has already faulted. The work holds the shared state and copies of the values, not this object,
// which may be gone before the thread runs.
engine::Task<> FirebaseUser::UpdateUserProfileAsync(const UserProfile& profile) const {
    FirebaseAuth* auth = auth_;
    std::string uid = userId_;
    auto current = auth ? auth->CurrentUser() : std::nullopt;
    if (!current || current->UserId() != uid)
        return engine::Task<>::FromException(std::make_exception_ptr(
            AuthException(AuthError::NoSignedInUser, "There is no signed-in user.")));
    auto state = auth->state_;
    return RunAuth<void>([state, uid, profile] {
        std::string token = state->FreshIdToken();
        json answer = state->Backend()->UpdateProfile(token, profile.DisplayName, profile.PhotoUrl);
        std::lock_guard lock(state->mutex);
        // The session is changed after the backend has accepted the update, and just when the same
        // user is still signed in. FirebaseUser values handed out before keep the old name and
        // photo; CurrentUser() returns the new ones.
        if (state->session && state->session->uid == uid) {
            if (!profile.DisplayName.empty()) state->session->displayName = profile.DisplayName;
            if (!profile.PhotoUrl.empty()) state->session->photoUrl = profile.PhotoUrl;
        }
    });
}

// Nothing is verified here. An empty identity token gives a credential whose IsValid() is false,
// which SignInWithCredentialAsync turns into an InvalidCredential fault.
Credential GoogleAuthProvider::GetCredential(const std::string& idToken,
                                             const std::string& accessToken) {
    Credential c;
    c.provider_ = "google.com";
    c.idToken_ = idToken;
    c.accessToken_ = accessToken;
    return c;
}

FirebaseAuth::FirebaseAuth(FirebaseApp* app) : app_(app), state_(std::make_shared<State>()) {
    // The state keeps the app pointer itself because Backend() is also called from tasks and from
    // the database, which hold the state and not this object.
    state_->app = app;
}

FirebaseAuth::~FirebaseAuth() = default;

FirebaseAuth* FirebaseAuth::DefaultInstance() {
    return GetAuth(FirebaseApp::DefaultInstance());
}

// One auth object per app, created on first use and not deleted. The sign-in tasks capture a plain
// this pointer and depend on that. Apps are not deleted either, so an address used as a key here
// cannot come back as a different app.
FirebaseAuth* FirebaseAuth::GetAuth(FirebaseApp* app) {
    static std::mutex mutex;
    static auto* auths = new std::map<FirebaseApp*, FirebaseAuth*>;
    std::lock_guard lock(mutex);
    auto& slot = (*auths)[app];
    if (!slot) slot = new FirebaseAuth(app);
    return slot;
}

namespace {

// Makes the account of a sign-in answer the current user of STATE and returns it.
FirebaseUser Install(FirebaseAuth* auth, FirebaseAuth::State& state, const json& answer,
                     const std::string& provider, bool anonymous);

} // namespace

// Creates the account and makes it the current user. The checks for empty input run inside the
// task, before the backend is asked, so they reach the caller as a fault and not as an exception
// from this call.
engine::Task<FirebaseUser>
FirebaseAuth::CreateUserWithEmailAndPasswordAsync(const std::string& email,
                                                  const std::string& password) {
    auto state = state_;
    return RunAuth<FirebaseUser>([this, state, email, password] {
        if (email.empty())
            throw AuthException(AuthError::MissingEmail, "An email address must be provided.");
        if (password.empty())
            throw AuthException(AuthError::MissingPassword, "A password must be provided.");
        return Install(this, *state, state->Backend()->SignUp(email, password), "password", false);
    });
}

// Same path as creating an account, with another backend call. A failed sign-in throws before the
// session is replaced, so the previous user stays current.
engine::Task<FirebaseUser>
FirebaseAuth::SignInWithEmailAndPasswordAsync(const std::string& email,
                                              const std::string& password) {
    auto state = state_;
    return RunAuth<FirebaseUser>([this, state, email, password] {
        if (email.empty())
            throw AuthException(AuthError::MissingEmail, "An email address must be provided.");
        if (password.empty())
            throw AuthException(AuthError::MissingPassword, "A password must be provided.");
        return Install(this, *state, state->Backend()->SignInWithPassword(email, password),
                       "password", false);
    });
}

// The provider name and the anonymous flag are given by the caller, since Install does not read
// the kind of account from the answer.
engine::Task<FirebaseUser> FirebaseAuth::SignInAnonymouslyAsync() {
    auto state = state_;
    return RunAuth<FirebaseUser>([this, state] {
        return Install(this, *state, state->Backend()->SignInAnonymously(), "anonymous", true);
    });
}

engine::Task<FirebaseUser> FirebaseAuth::SignInWithCredentialAsync(const Credential& credential) {
    auto state = state_;
    // Checked before a thread is used: a default-made credential has no provider and fails here at
    // once.
    if (!credential.IsValid() || credential.provider_ != "google.com")
        return engine::Task<FirebaseUser>::FromException(std::make_exception_ptr(AuthException(
            AuthError::InvalidCredential, "The supplied credential is malformed or has expired.")));
    std::string idToken = credential.idToken_;
    return RunAuth<FirebaseUser>([this, state, idToken] {
        return Install(this, *state, state->Backend()->SignInWithIdp(idToken), "google.com", false);
    });
}

// Purely local: the backend is not told. A token renewal running at this moment finds no session
// afterwards and stores nothing.
void FirebaseAuth::SignOut() {
    std::lock_guard lock(state_->mutex);
    state_->session.reset();
}

std::optional<FirebaseUser> FirebaseAuth::CurrentUser() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->session) return std::nullopt;
    const auto& s = *state_->session;
    // The user is built under the lock, since s refers into the session that another thread could
    // reset. The const_cast is needed because the user keeps a non-const pointer for
    // UpdateUserProfileAsync.
    return MakeUser(const_cast<FirebaseAuth*>(this), s.uid, s.displayName, s.photoUrl, s.email,
                    s.provider, s.anonymous);
}

// FirebaseUser's fields are private and open to this class as a friend. Install is a free
// function, so it builds its user through here.
FirebaseUser FirebaseAuth::MakeUser(FirebaseAuth* auth, const std::string& uid,
                                    const std::string& displayName, const std::string& photoUrl,
                                    const std::string& email, const std::string& provider,
                                    bool anonymous) {
    FirebaseUser user;
    user.auth_ = auth;
    user.userId_ = uid;
    user.displayName_ = displayName;
    user.photoUrl_ = photoUrl;
    user.email_ = email;
    user.providerId_ = provider;
    user.anonymous_ = anonymous;
    return user;
}

namespace {

FirebaseUser Install(FirebaseAuth* auth, FirebaseAuth::State& state, const json& answer,
                     const std::string& provider, bool anonymous) {
    FirebaseAuth::State::Session s;
    s.uid = Text(answer, "localId");
    s.idToken = Text(answer, "idToken");
    s.refreshToken = Text(answer, "refreshToken");
    // Checked before the session is touched, so an answer without an account id or token leaves
    // the current user as it was. The other fields may be empty.
    if (s.uid.empty() || s.idToken.empty())
        throw AuthException(AuthError::Failure, "The sign-in answer carried no account.");
    s.email = Text(answer, "email");
    s.displayName = Text(answer, "displayName");
    s.photoUrl = Text(answer, "photoUrl");
    s.provider = provider;
    s.anonymous = anonymous;
    // With expiresIn "3600" at second 1000 the token ends at 4600, and FreshIdToken renews it from
    // 4300 on.
    s.expiresAt = internal::NowSeconds() + ExpiresIn(answer, "expiresIn");
    {
        std::lock_guard lock(state.mutex);
        state.session = s;
    }
    // Built from the local copy, because after the unlock another thread may already have replaced
    // or cleared the session.
    return FirebaseAuth::MakeUser(auth, s.uid, s.displayName, s.photoUrl, s.email, s.provider,
                                  s.anonymous);
}

} // namespace

} // namespace firebase::auth
