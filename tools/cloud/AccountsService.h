#pragma once
// The account endpoints: sign-up (e-mail or anonymous), password sign-in, sign-in with a
// Google identity token, profile update, lookup and token refresh. Each takes the request's
// JSON body and answers the JSON of the account REST interface, or throws ApiError.
#include "tools/cloud/CloudConfig.h"
#include "tools/cloud/CloudStore.h"
#include "tools/cloud/TokenService.h"

#include <nlohmann/json.hpp>

namespace cloud {

class AccountsService {
public:
    AccountsService(CloudStore& store, TokenService& tokens, const CloudConfig& config)
        : store_(store), tokens_(tokens), config_(config) {}

    nlohmann::json SignUp(const nlohmann::json& body);
    nlohmann::json SignInWithPassword(const nlohmann::json& body);
    nlohmann::json SignInWithIdp(const nlohmann::json& body);
    nlohmann::json Update(const nlohmann::json& body);
    nlohmann::json Lookup(const nlohmann::json& body);
    nlohmann::json RefreshToken(const nlohmann::json& body);
    // The identity service's side: a Google-style id token for an e-mail and name.
    nlohmann::json GoogleToken(const nlohmann::json& body);

private:
    nlohmann::json SignedIn(const Account& account, const char* kind);

    CloudStore& store_;
    TokenService& tokens_;
    const CloudConfig& config_;
};

// A plausible e-mail address: one '@', a non-empty local part, a dotted domain, no spaces.
bool IsValidEmail(const std::string& email);

} // namespace cloud
