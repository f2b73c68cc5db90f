#pragma once
// Session tokens: id tokens are short-lived signed JWTs carrying the user; refresh tokens are
// random, kept in the store only as a hash, and expire after a number of days.
#include "tools/cloud/CloudConfig.h"
#include "tools/cloud/CloudStore.h"

#include <atomic>
#include <string>

namespace cloud {

struct IssuedTokens {
    std::string idToken;
    std::string refreshToken;
    int64_t expiresIn = 0; // seconds
};

struct SignedInUser {
    std::string uid;
    int64_t expiresAt = 0; // seconds since the epoch
};

class TokenService {
public:
    TokenService(CloudStore& store, const CloudConfig& config) : store_(store), config_(config) {}

    // A fresh id token and a new refresh token for ACCOUNT.
    IssuedTokens Issue(const Account& account);
    // A fresh id token for REFRESHTOKEN's user (the refresh token stays the same). Throws
    // ApiError 400 INVALID_REFRESH_TOKEN, or USER_NOT_FOUND when the account is gone.
    IssuedTokens Refresh(const std::string& refreshToken, Account* account);
    // The user of a valid id token. Throws ApiError 401 INVALID_ID_TOKEN or TOKEN_EXPIRED.
    SignedInUser VerifyIdToken(const std::string& idToken) const;

    std::string MakeIdToken(const Account& account) const;

private:
    CloudStore& store_;
    const CloudConfig& config_;
    std::atomic<int64_t> lastPruneMs_{0};
};

// Hash of a refresh token as stored (hex of BLAKE2b-256).
std::string HashRefreshToken(const std::string& token);

} // namespace cloud
