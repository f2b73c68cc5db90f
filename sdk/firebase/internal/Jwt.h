#pragma once
// Compact JSON web tokens signed with HMAC-SHA-256 ("HS256"), as the local store issues and
// checks them. The key is 32 random bytes kept by the store.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace firebase::internal {

std::string SignJwt(const nlohmann::json& claims, const std::string& key);
// The claims when the signature matches KEY and the header names HS256; nullopt otherwise.
// Claims such as expiry are the caller's to check.
std::optional<nlohmann::json> VerifyJwt(const std::string& token, const std::string& key);
// The claims of TOKEN without checking anything (to read the expiry of one's own token).
std::optional<nlohmann::json> PeekJwtClaims(const std::string& token);

// 32 random bytes.
std::string RandomKey();
// A random identifier of LENGTH letters and digits.
std::string RandomId(size_t length);

} // namespace firebase::internal
