/*
 * Issues and checks identity tokens that carry an e-mail address and a subject derived from it.
 * Both directions use the identity key, through the shared token functions, and a token is
 * accepted only if it was made for the configured web client id.
 */
#include "tools/cloud/GoogleIdentity.h"

#include "tools/cloud/ApiError.h"
#include "tools/cloud/Jwt.h"

#include <sodium.h>

namespace cloud {

// The subject is a keyed hash of the exact e-mail bytes, so nothing needs storing to keep it
// stable. A change of key or of letter case in the address gives another subject.
std::string GoogleSubject(const std::string& email, const CloudConfig& config) {
    unsigned char hash[16];
    crypto_generichash(
        hash, sizeof hash, reinterpret_cast<const unsigned char*>(email.data()), email.size(),
        reinterpret_cast<const unsigned char*>(config.identityKey.data()),
        std::min<size_t>(config.identityKey.size(), crypto_generichash_KEYBYTES_MAX));
    std::string sub = "1"; // Google subjects are 21 digits and never start with 0
    // Twenty digits follow the 1, each a hash byte modulo 10: byte 137 gives 7. The index wraps
    // after 16 bytes.
    for (size_t i = 0; sub.size() < 21; ++i)
        sub += char('0' + hash[i % sizeof hash] % 10);
    return sub;
}

std::string MakeGoogleToken(const std::string& email, const std::string& name,
                            const std::string& audience, const CloudConfig& config) {
    int64_t now = NowMs() / 1000;
    nlohmann::json claims = {{"iss", "https://accounts.google.com"},
                             {"aud", audience},
                             {"azp", audience},
                             {"sub", GoogleSubject(email, config)},
                             {"email", email},
                             {"email_verified", true},
                             {"name", name},
                             {"iat", now},
                             {"exp", now + 3600}};
    return SignJwt(claims, config.identityKey);
}

std::optional<GoogleIdentity> VerifyGoogleToken(const std::string& token,
                                                const CloudConfig& config) {
    JwtResult r = VerifyJwt(token, config.identityKey, NowMs() / 1000);
    // An expired token also carries claims, so the result must be tested before they are read.
    if (r.check != JwtCheck::Valid) return std::nullopt;
    const auto& c = r.claims;
    // Without a configured client id every token is refused; otherwise one with a missing audience
    // would match the empty setting.
    if (config.googleWebClientId.empty() || c.value("aud", "") != config.googleWebClientId ||
        c.value("iss", "") != "https://accounts.google.com") {
        return std::nullopt;
    }
    if (!c.contains("sub") || !c["sub"].is_string() || !c.contains("email") ||
        !c["email"].is_string()) {
        return std::nullopt;
    }
    GoogleIdentity id{c["sub"], c["email"], ""};
    // The name is optional and stays empty when absent or not a string.
    if (c.contains("name") && c["name"].is_string()) id.name = c["name"];
    return id;
}

} // namespace cloud
