#pragma once
// Compact JSON web tokens signed with HMAC-SHA256 ("HS256"), the form of every token the server
// issues. Verification accepts only HS256, so an unsigned ("none") token never passes.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

using SecretKey = std::string; // raw key bytes

std::string Base64UrlEncode(std::string_view bytes);
std::optional<std::string> Base64UrlDecode(std::string_view text);

std::string SignJwt(const nlohmann::json& claims, const SecretKey& key);

enum class JwtCheck { Valid, Malformed, BadSignature, Expired };

struct JwtResult {
    JwtCheck check = JwtCheck::Malformed;
    nlohmann::json claims; // set when the signature holds (also for Expired)
};

// Checks form, algorithm, signature and "exp" against NOWSECONDS.
JwtResult VerifyJwt(std::string_view token, const SecretKey& key, int64_t nowSeconds);

} // namespace cloud
