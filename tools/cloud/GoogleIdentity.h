#pragma once
// The Google-style identity tokens the interactive Google sign-in hands to the game: HS256 JWTs
// signed with the identity key (never the session-token key), issuer
// "https://accounts.google.com", audience the web client id, a stable subject per e-mail.
#include "tools/cloud/CloudConfig.h"

#include <optional>
#include <string>

namespace cloud {

struct GoogleIdentity {
    std::string sub;
    std::string email;
    std::string name;
};

std::string MakeGoogleToken(const std::string& email, const std::string& name,
                            const std::string& audience, const CloudConfig& config);
// The identity in TOKEN when its signature, issuer, audience (the configured web client id)
// and expiry hold.
std::optional<GoogleIdentity> VerifyGoogleToken(const std::string& token,
                                                const CloudConfig& config);
// The subject for EMAIL: 21 decimal digits derived from the identity key.
std::string GoogleSubject(const std::string& email, const CloudConfig& config);

} // namespace cloud
