/*
 * Builds and checks signed tokens of three base64url parts joined by dots: header, claims and
 * signature. Signing and verifying share one MAC function over the text of the first two parts.
 * Verification works through form, algorithm, signature and expiry in that order, and its result
 * tells the caller which stage failed.
 */
#include "tools/cloud/Jwt.h"
#include "tools/cloud/JsonBody.h"

#include <sodium.h>

namespace cloud {
namespace {

std::string Mac(std::string_view input, const SecretKey& key) {
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The multi-step calls accept a key of any length, whereas the library's single call expects
    // exactly 32 bytes.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(input.data()),
                                  input.size());
    crypto_auth_hmacsha256_final(&state, out);
    return std::string(reinterpret_cast<char*>(out), sizeof out);
}

} // namespace

std::string Base64UrlEncode(std::string_view bytes) {
    std::string out(
        sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The library counts the NUL in the length: 32 bytes need 44, of which 43 are text.
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    // Decoded data is never longer than its text, so this size is enough until the real length is
    // known. With no end pointer passed, trailing characters that are not base64 make the call
    // fail.
    std::string out(text.size(), '\0');
    size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// Claims should include an integer "exp", because VerifyJwt reports a token without one as
// expired.
std::string SignJwt(const nlohmann::json& claims, const SecretKey& key) {
    static const std::string header = Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    std::string input = header + "." + Base64UrlEncode(claims.dump());
    return input + "." + Base64UrlEncode(Mac(input, key));
}

JwtResult VerifyJwt(std::string_view token, const SecretKey& key, int64_t nowSeconds) {
    JwtResult result;
    size_t first = token.find('.');
    size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
    // Exactly two dots are required. The early returns leave the result at its default, Malformed.
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return result;
    }
    auto header = Base64UrlDecode(token.substr(0, first));
    auto payload = Base64UrlDecode(token.substr(first + 1, second - first - 1));
    auto signature = Base64UrlDecode(token.substr(second + 1));
    if (!header || !payload || !signature) return result;

    auto headerJson = ParseRequestJson(*header);
    if (!headerJson.is_object() || headerJson.value("alg", "") != "HS256") return result;
    auto claims = ParseRequestJson(*payload);
    if (!claims.is_object()) return result;

    // The MAC covers the text as received; writing the parsed claims out again could change
    // spacing or member order and break the match.
    std::string expected = Mac(token.substr(0, second), key);
    // Sizes are compared first because sodium_memcmp reads the same number of bytes from both
    // buffers. It runs in constant time, so timing does not show how many bytes matched.
    if (signature->size() != expected.size() ||
        sodium_memcmp(signature->data(), expected.data(), expected.size()) != 0) {
        result.check = JwtCheck::BadSignature;
        return result;
    }
    // Claims are handed over only once the signature holds, so a caller never receives unsigned
    // ones.
    result.claims = std::move(claims);
    auto exp = result.claims.find("exp");
    // The expiry second itself is too late: with "exp" 1000, a token passes at 999 and is expired
    // at 1000.
    if (exp == result.claims.end() || !exp->is_number_integer() ||
        exp->get<int64_t>() <= nowSeconds) {
        result.check = JwtCheck::Expired;
        return result;
    }
    result.check = JwtCheck::Valid;
    return result;
}

} // namespace cloud
