/*
 * Handles account requests given as JSON and answers in the style of the Identity Toolkit API:
 * sign-up, password and Google sign-in, profile update, lookup and token refresh. Members of a
 * request are read through Text, and a refusal is thrown as an ApiError. Accounts live in store_,
 * while tokens_ issues and verifies tokens. The sign-up and sign-in methods end in SignedIn, which
 * issues tokens for the account it is given; Update and Lookup instead start from an id token and
 * take the account's uid from it. E-mail addresses in requests are lower-cased before they are
 * checked or looked up.
 */
#include "tools/cloud/AccountsService.h"

#include "tools/cloud/ApiError.h"
#include "tools/cloud/FormBody.h"
#include "tools/cloud/GoogleIdentity.h"
#include "tools/cloud/PasswordHash.h"

#include <algorithm>
#include <sodium.h>

namespace cloud {
namespace {

// These limits count bytes, not characters, as they are compared with std::string::size(). The two
// password limits are also written out in SignUp's error texts, so change both together.
constexpr size_t kMinPassword = 6;
constexpr size_t kMaxPassword = 1024;
constexpr size_t kMaxDisplayName = 256;
constexpr size_t kMaxPhotoUrl = 2048;

std::string NewUid() {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string uid(28, '0');
    for (char& c : uid)
        c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return uid;
}

// Changes only ASCII letters, whatever the locale: A, 65, becomes 97, a. Bytes of multi-byte
// characters stay as they are.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// A string member of BODY; empty when absent. A member of another type is a malformed request.
std::string Text(const nlohmann::json& body, const char* name) {
    auto it = body.find(name);
    // An explicit null counts as absent. A body that is not an object also ends up here, because
    // find then returns end().
    if (it == body.end() || it->is_null()) return {};
    if (!it->is_string()) throw ApiError(400, std::string("INVALID_ARGUMENT : ") + name);
    return it->get<std::string>();
}

// A field that is absent and one that is empty both come back as an empty string, so callers can
// test only for empty.
std::string FormValue(const std::string& form, const std::string& name) {
    auto values = ParseForm(form);
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
}

// The id under which the provider knows the account is the e-mail for password accounts and the
// Google subject for Google ones. An anonymous account gets an empty array, not null.
nlohmann::json ProviderInfo(const Account& a) {
    nlohmann::json list = nlohmann::json::array();
    if (a.provider == "password") {
        list.push_back({{"providerId", "password"},
                        {"email", a.email},
                        {"federatedId", a.email},
                        {"rawId", a.email},
                        {"displayName", a.displayName},
                        {"photoUrl", a.photoUrl}});
    } else if (a.provider == "google.com") {
        list.push_back({{"providerId", "google.com"},
                        {"email", a.email},
                        {"federatedId", a.googleSub},
                        {"rawId", a.googleSub},
                        {"displayName", a.displayName},
                        {"photoUrl", a.photoUrl}});
    }
    return list;
}

// Times are milliseconds sent as strings. E-mail, name and photo are left out when empty, so a
// reader must not count on finding them.
nlohmann::json UserInfo(const Account& a) {
    nlohmann::json u = {{"localId", a.uid},
                        {"emailVerified", a.provider == "google.com"},
                        {"providerUserInfo", ProviderInfo(a)},
                        {"createdAt", std::to_string(a.createdAtMs)},
                        {"lastLoginAt", std::to_string(a.lastLoginAtMs)},
                        {"disabled", false}};
    if (!a.email.empty()) u["email"] = a.email;
    if (!a.displayName.empty()) u["displayName"] = a.displayName;
    if (!a.photoUrl.empty()) u["photoUrl"] = a.photoUrl;
    return u;
}

} // namespace

bool IsValidEmail(const std::string& email) {
    if (email.size() < 3 || email.size() > 254) return false;
    size_t at = email.find('@');
    // Needs exactly one @ with something before it: the second search starts just after the first
    // hit and must find nothing.
    if (at == 0 || at == std::string::npos || email.find('@', at + 1) != std::string::npos) {
        return false;
    }
    // The unsigned type matters: as a signed char, a byte from 0x80 up would be negative and fail
    // the c <= ' ' test, which is meant for control characters and the space.
    for (unsigned char c : email) {
        if (c <= ' ' || c == 0x7f || c == '(' || c == ')' || c == ',' || c == ';' || c == ':' ||
            c == '<' || c == '>' || c == '[' || c == ']' || c == '\\' || c == '"') {
            return false;
        }
    }
    std::string domain = email.substr(at + 1);
    size_t dot = domain.find('.');
    return dot != std::string::npos && dot > 0 && domain.back() != '.' &&
           domain.find("..") == std::string::npos;
}

nlohmann::json AccountsService::SignedIn(const Account& a, const char* kind) {
    // Each call issues tokens, so callers come here only after their checks have passed and the
    // account is stored.
    IssuedTokens t = tokens_.Issue(a);
    nlohmann::json out = {{"kind", kind},
                          {"localId", a.uid},
                          {"email", a.email},
                          {"displayName", a.displayName},
                          {"idToken", t.idToken},
                          {"refreshToken", t.refreshToken},
                          {"expiresIn", std::to_string(t.expiresIn)}};
    if (!a.photoUrl.empty()) out["photoUrl"] = a.photoUrl;
    return out;
}

nlohmann::json AccountsService::SignUp(const nlohmann::json& body) {
    std::string email = Lower(Text(body, "email"));
    std::string password = Text(body, "password");
    Account a;
    a.uid = NewUid();
    a.createdAtMs = a.lastLoginAtMs = NowMs();
    a.displayName = Text(body, "displayName");
    if (a.displayName.size() > kMaxDisplayName) throw ApiError(400, "INVALID_DISPLAY_NAME");
    // Only a request without both e-mail and password makes an anonymous account. With just one of
    // them it falls to the other branch and is told what is missing.
    if (email.empty() && password.empty()) {
        a.provider = "anonymous";
    } else {
        if (email.empty()) throw ApiError(400, "MISSING_EMAIL");
        if (!IsValidEmail(email)) throw ApiError(400, "INVALID_EMAIL");
        if (password.empty()) throw ApiError(400, "MISSING_PASSWORD");
        if (password.size() < kMinPassword) {
            throw ApiError(400, "WEAK_PASSWORD : Password should be at least 6 characters");
        }
        if (password.size() > kMaxPassword) {
            throw ApiError(400, "WEAK_PASSWORD : Password should be at most 1024 characters");
        }
        // Looked up before HashPassword, so a taken address is refused without the cost of
        // hashing.
        if (store_.FindAccountByEmail(email)) throw ApiError(400, "EMAIL_EXISTS");
        a.provider = "password";
        a.email = email;
        a.passwordHash = HashPassword(password);
    }
    // The lookup above cannot settle a race: another request may take the address between the two
    // calls. The store's own answer decides, and no tokens are issued when it refuses.
    if (!store_.CreateAccount(a)) throw ApiError(400, "EMAIL_EXISTS");
    return SignedIn(a, "identitytoolkit#SignupNewUserResponse");
}

nlohmann::json AccountsService::SignInWithPassword(const nlohmann::json& body) {
    std::string email = Lower(Text(body, "email"));
    std::string password = Text(body, "password");
    if (email.empty()) throw ApiError(400, "INVALID_EMAIL");
    if (!IsValidEmail(email)) throw ApiError(400, "INVALID_EMAIL");
    if (password.empty()) throw ApiError(400, "MISSING_PASSWORD");
    auto a = store_.FindAccountByEmail(email);
    if (!a) throw ApiError(400, "EMAIL_NOT_FOUND");
    // The length is tested first, so an overlong password never reaches the hash. SignUp accepts
    // none above this limit, so no password it stored is refused here.
    if (password.size() > kMaxPassword || !VerifyPassword(password, a->passwordHash)) {
        throw ApiError(400, "INVALID_PASSWORD");
    }
    // Sets the time in the local account and in the store, as the tokens are issued from the local
    // one without reading it again.
    a->lastLoginAtMs = NowMs();
    store_.TouchLogin(a->uid, a->lastLoginAtMs);
    nlohmann::json out = SignedIn(*a, "identitytoolkit#VerifyPasswordResponse");
    out["registered"] = true;
    return out;
}

nlohmann::json AccountsService::SignInWithIdp(const nlohmann::json& body) {
    // postBody is form text inside the JSON, such as providerId=google.com&id_token=..., so it is
    // parsed a second time by FormValue.
    std::string postBody = Text(body, "postBody");
    std::string providerId = FormValue(postBody, "providerId");
    std::string idToken = FormValue(postBody, "id_token");
    if (providerId != "google.com" || idToken.empty()) throw ApiError(400, "INVALID_IDP_RESPONSE");
    auto identity = VerifyGoogleToken(idToken, config_);
    if (!identity) throw ApiError(400, "INVALID_IDP_RESPONSE");

    bool isNew = false;
    // Looks up by Google's subject and not by e-mail, so an account is still found after its
    // Google address has changed.
    auto a = store_.FindAccountByGoogleSub(identity->sub);
    if (!a) {
        // A Google identity never takes over an account that signs in with a password.
        if (store_.FindAccountByEmail(identity->email)) throw ApiError(400, "EMAIL_EXISTS");
        Account fresh;
        fresh.uid = NewUid();
        fresh.email = identity->email;
        fresh.displayName = identity->name.substr(0, kMaxDisplayName);
        fresh.provider = "google.com";
        fresh.googleSub = identity->sub;
        fresh.createdAtMs = fresh.lastLoginAtMs = NowMs();
        // A refusal can mean that a parallel request has just created this same Google account.
        // The second lookup then finds it and sign-in goes on with isNew still false. If it finds
        // nothing, the refusal is reported as a taken address.
        if (!store_.CreateAccount(fresh)) {
            a = store_.FindAccountByGoogleSub(identity->sub); // made by a request meanwhile
            if (!a) throw ApiError(400, "EMAIL_EXISTS");
        } else {
            a = fresh;
            isNew = true;
        }
    }
    a->lastLoginAtMs = NowMs();
    store_.TouchLogin(a->uid, a->lastLoginAtMs);
    nlohmann::json out = SignedIn(*a, "identitytoolkit#VerifyAssertionResponse");
    out["providerId"] = "google.com";
    out["federatedId"] = "https://accounts.google.com/" + a->googleSub;
    out["emailVerified"] = true;
    out["oauthIdToken"] = idToken;
    out["isNewUser"] = isNew;
    // SignedIn leaves photoUrl out when it is empty; this reply carries it in either case.
    if (!out.contains("photoUrl")) out["photoUrl"] = a->photoUrl;
    return out;
}

nlohmann::json AccountsService::Update(const nlohmann::json& body) {
    // Comes before the other checks, so the account to change is the one named by the verified
    // token and not by any member of the body.
    SignedInUser user = tokens_.VerifyIdToken(Text(body, "idToken"));
    // Only the profile can change here; saying "done" to a password change would be a lie.
    if (body.contains("password") || body.contains("email")) {
        throw ApiError(400, "INVALID_ARGUMENT : only displayName and photoUrl can be updated");
    }
    // An unset optional means the request did not mention the field; an empty string clears it. A
    // displayName of null also clears, because Text turns null into an empty string.
    std::optional<std::string> name, photo;
    if (body.contains("displayName")) name = Text(body, "displayName");
    if (body.contains("photoUrl")) photo = Text(body, "photoUrl");
    // Runs after the plain members, so a deletion wins: displayName "Ann" together with
    // DISPLAY_NAME in this list leaves the name empty. Other attribute names are ignored.
    if (auto it = body.find("deleteAttribute"); it != body.end() && it->is_array()) {
        for (const auto& attribute : *it) {
            if (attribute == "DISPLAY_NAME") name = "";
            if (attribute == "PHOTO_URL") photo = "";
        }
    }
    if (name && name->size() > kMaxDisplayName) throw ApiError(400, "INVALID_DISPLAY_NAME");
    if (photo && photo->size() > kMaxPhotoUrl) throw ApiError(400, "INVALID_PHOTO_URL");
    if (!store_.UpdateProfile(user.uid, name, photo)) throw ApiError(400, "USER_NOT_FOUND");
    // Read back after the write, so the reply and any new tokens show the stored profile,
    // including a field this request did not touch.
    auto a = store_.FindAccountById(user.uid);
    if (!a) throw ApiError(400, "USER_NOT_FOUND");
    nlohmann::json out = {{"kind", "identitytoolkit#SetAccountInfoResponse"},
                          {"localId", a->uid},
                          {"email", a->email},
                          {"displayName", a->displayName},
                          {"photoUrl", a->photoUrl},
                          {"providerUserInfo", ProviderInfo(*a)},
                          {"emailVerified", a->provider == "google.com"}};
    // New tokens are issued only for a JSON true; the string "true" or a number counts as no.
    // Without it the caller keeps its old tokens.
    if (auto it = body.find("returnSecureToken");
        it != body.end() && it->is_boolean() && it->get<bool>()) {
        IssuedTokens t = tokens_.Issue(*a);
        out["idToken"] = t.idToken;
        out["refreshToken"] = t.refreshToken;
        out["expiresIn"] = std::to_string(t.expiresIn);
    }
    return out;
}

nlohmann::json AccountsService::Lookup(const nlohmann::json& body) {
    SignedInUser user = tokens_.VerifyIdToken(Text(body, "idToken"));
    // The token can still verify when its account is no longer in the store, so the lookup has its
    // own failure.
    auto a = store_.FindAccountById(user.uid);
    if (!a) throw ApiError(400, "USER_NOT_FOUND");
    return {{"kind", "identitytoolkit#GetAccountInfoResponse"}, {"users", {UserInfo(*a)}}};
}

// The members here are in snake case, unlike the idToken and refreshToken of the other replies.
// The grant type is checked before the token is used.
nlohmann::json AccountsService::RefreshToken(const nlohmann::json& body) {
    std::string grant = Text(body, "grant_type");
    std::string refresh = Text(body, "refresh_token");
    if (grant != "refresh_token") throw ApiError(400, "INVALID_GRANT_TYPE");
    if (refresh.empty()) throw ApiError(400, "MISSING_REFRESH_TOKEN");
    Account a;
    // Refresh also fills in the account the token belongs to, which supplies user_id below. The
    // one id token is sent twice, as access_token and as id_token.
    IssuedTokens t = tokens_.Refresh(refresh, &a);
    return {{"access_token", t.idToken},      {"expires_in", std::to_string(t.expiresIn)},
            {"token_type", "Bearer"},         {"refresh_token", t.refreshToken},
            {"id_token", t.idToken},          {"user_id", a.uid},
            {"project_id", config_.projectId}};
}

nlohmann::json AccountsService::GoogleToken(const nlohmann::json& body) {
    std::string email = Lower(Text(body, "email"));
    std::string name = Text(body, "displayName");
    std::string audience = Text(body, "audience");
    if (!IsValidEmail(email)) throw ApiError(400, "INVALID_EMAIL");
    // Text gives an empty string for an absent audience, so this covers both cases. The method
    // reads and writes no account; it only builds a token from the given fields.
    if (audience.empty()) throw ApiError(400, "INVALID_IDP_RESPONSE : audience is missing");
    if (name.size() > kMaxDisplayName) throw ApiError(400, "INVALID_DISPLAY_NAME");
    return {{"idToken", MakeGoogleToken(email, name, audience, config_)}};
}

} // namespace cloud
