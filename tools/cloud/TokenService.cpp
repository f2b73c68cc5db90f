/*
 * Issues and checks the two kinds of session token. Issue and Refresh both end in MakeIdToken,
 * which turns an Account into signed claims, and VerifyIdToken checks those same claims when a
 * token comes back. Refresh tokens go through HashRefreshToken on the way into the store and again
 * on lookup, so the plain text is held by the client alone. Id tokens count time in seconds, the
 * store calls in milliseconds.
 */
#include "tools/cloud/TokenService.h"

#include "tools/cloud/ApiError.h"
#include "tools/cloud/Jwt.h"

#include <sodium.h>

namespace cloud {

// For 401 and "TOKEN_EXPIRED" this gives {"error":{"code":401,"message":"TOKEN_EXPIRED"}}, the
// shape HttpResponse::ErrorMessage takes apart.
std::string ErrorBody(int status, const std::string& message) {
    return nlohmann::json{{"error", {{"code", status}, {"message", message}}}}.dump();
}

// The hash has no key and no salt, so equal tokens give equal text and a row can be found by it.
// Changing the hash or its length would orphan the tokens already stored.
std::string HashRefreshToken(const std::string& token) {
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    // Two hex digits per byte and a closing zero: 32 bytes need 65 characters.
    char hex[sizeof hash * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

std::string TokenService::MakeIdToken(const Account& a) const {
    int64_t now = NowMs() / 1000;
    // Starts as an object so that an account with neither email nor Google id yields {} instead of
    // null.
    nlohmann::json identities = nlohmann::json::object();
    if (!a.email.empty()) identities["email"] = {a.email};
    if (!a.googleSub.empty()) identities["google.com"] = {a.googleSub};
    nlohmann::json claims = {
        {"iss", "https://securetoken.google.com/" + config_.projectId},
        {"aud", config_.projectId},
        {"auth_time", now},
        {"user_id", a.uid},
        {"sub", a.uid},
        {"iat", now},
        {"exp", now + config_.idTokenSeconds},
        {"firebase", {{"identities", identities}, {"sign_in_provider", a.provider}}},
    };
    if (!a.email.empty()) {
        claims["email"] = a.email;
        // Just a Google sign-in counts as proof of the address; an email from another provider is
        // marked false.
        claims["email_verified"] = a.provider == "google.com";
    }
    if (!a.displayName.empty()) claims["name"] = a.displayName;
    if (!a.photoUrl.empty()) claims["picture"] = a.photoUrl;
    return SignJwt(claims, config_.tokenKey);
}

IssuedTokens TokenService::Issue(const Account& account) {
    // Expired refresh tokens are dropped about once an hour, by whichever sign-in comes then.
    int64_t now = NowMs(), last = lastPruneMs_;
    // The exchange succeeds for one thread when several arrive together, so the rest skip the
    // delete. The field starts at 0, which makes the first sign-in after a start prune as well.
    if (now - last > 3600 * 1000 && lastPruneMs_.compare_exchange_strong(last, now)) {
        store_.DeleteExpiredRefreshTokens(now);
    }
    unsigned char random[32];
    randombytes_buf(random, sizeof random);
    std::string refresh = Base64UrlEncode(std::string(reinterpret_cast<char*>(random), 32));
    // The store gets the hash and an expiry in milliseconds; the token itself leaves through the
    // return value and cannot be read back later.
    store_.AddRefreshToken(HashRefreshToken(refresh), account.uid,
                           NowMs() + config_.refreshTokenDays * 86400 * 1000);
    return {MakeIdToken(account), refresh, config_.idTokenSeconds};
}

IssuedTokens TokenService::Refresh(const std::string& refreshToken, Account* account) {
    auto uid = store_.FindRefreshToken(HashRefreshToken(refreshToken), NowMs());
    if (!uid) throw ApiError(400, "INVALID_REFRESH_TOKEN");
    auto found = store_.FindAccountById(*uid);
    if (!found) throw ApiError(400, "USER_NOT_FOUND");
    // Written once both lookups have succeeded, so a throw leaves the caller's account untouched;
    // null means the caller does not want it.
    if (account) *account = *found;
    return {MakeIdToken(*found), refreshToken, config_.idTokenSeconds};
}

SignedInUser TokenService::VerifyIdToken(const std::string& idToken) const {
    JwtResult r = VerifyJwt(idToken, config_.tokenKey, NowMs() / 1000);
    // Expiry has a message of its own, so a client can tell when to use its refresh token and when
    // to sign in again.
    if (r.check == JwtCheck::Expired) throw ApiError(401, "TOKEN_EXPIRED");
    if (r.check != JwtCheck::Valid) throw ApiError(401, "INVALID_ID_TOKEN");
    const auto& c = r.claims;
    // A good signature is not enough: audience and issuer must match what MakeIdToken writes for
    // this project. A missing claim reads as an empty string.
    if (c.value("aud", "") != config_.projectId ||
        c.value("iss", "") != "https://securetoken.google.com/" + config_.projectId ||
        !c.contains("user_id") || !c["user_id"].is_string()) {
        throw ApiError(401, "INVALID_ID_TOKEN");
    }
    return {c["user_id"].get<std::string>(), c["exp"].get<int64_t>()};
}

} // namespace cloud
