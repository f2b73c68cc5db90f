/*
 * Builds and checks signed tokens of three base64url parts joined by dots, and makes random keys
 * and ids, all with libsodium. Signing encodes header and claims and appends a MAC over that
 * encoded text; verifying splits the token, recomputes the MAC over the same text and decodes the
 * claims last. Malformed base64 or JSON comes back as nullopt from the helpers. The public
 * functions start libsodium first, since the helpers rely on it.
 */
#include "sdk/firebase/internal/Jwt.h"

#include <sodium.h>

#include <stdexcept>

namespace firebase::internal {
namespace {

void EnsureSodium() {
    // sodium_init returns 1 when the library is already running, so any value from 0 up is
    // success.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium failed to start");
}

std::string Base64Url(const std::string& bytes) {
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length counts a terminating zero, which the resize cuts off: 32 bytes need 44
    // places and leave 43 characters.
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    out.resize(out.find('\0'));
    return out;
}

std::optional<std::string> FromBase64Url(const std::string& text) {
    std::string out(text.size(), '\0');
    size_t length = 0;
    // With no characters to ignore and no end pointer, libsodium refuses text it cannot decode to
    // its very end.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return std::nullopt;
    out.resize(length);
    return out;
}

// The result is 32 raw bytes, not hex text, and may contain zeros.
std::string Mac(const std::string& input, const std::string& key) {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(input.data()),
                                  input.size());
    crypto_auth_hmacsha256_final(&state, mac);
    return std::string(reinterpret_cast<const char*>(mac), sizeof mac);
}

struct Parts {
    std::string header, claims, signature;
};

// Demands exactly two dots. For "aa.bb.cc" a is 2 and b is 5, so the claims are the 2 characters
// from place 3. Empty parts pass here and fail later, when they are decoded and checked.
std::optional<Parts> Split(const std::string& token) {
    size_t a = token.find('.');
    if (a == std::string::npos) return std::nullopt;
    size_t b = token.find('.', a + 1);
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos) return std::nullopt;
    return Parts{token.substr(0, a), token.substr(a + 1, b - a - 1), token.substr(b + 1)};
}

std::optional<nlohmann::json> DecodeJson(const std::string& part) {
    auto text = FromBase64Url(part);
    if (!text) return std::nullopt;
    // The false turns off exceptions, so bad JSON arrives as a discarded value.
    auto value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

} // namespace

std::string SignJwt(const nlohmann::json& claims, const std::string& key) {
    EnsureSodium();
    std::string input =
        Base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + Base64Url(claims.dump());
    return input + "." + Base64Url(Mac(input, key));
}

std::optional<nlohmann::json> VerifyJwt(const std::string& token, const std::string& key) {
    EnsureSodium();
    auto parts = Split(token);
    if (!parts) return std::nullopt;
    auto header = DecodeJson(parts->header);
    if (!header || header->value("alg", "") != "HS256") return std::nullopt;
    auto signature = FromBase64Url(parts->signature);
    // The MAC covers the parts as received, so the JSON need not be written again in the same
    // member order.
    std::string expected = Mac(parts->header + "." + parts->claims, key);
    // The sizes are compared first because sodium_memcmp reads expected.size() bytes from both
    // sides; its time does not depend on where they differ.
    if (!signature || signature->size() != expected.size() ||
        sodium_memcmp(signature->data(), expected.data(), expected.size()) != 0)
        return std::nullopt;
    return DecodeJson(parts->claims);
}

std::optional<nlohmann::json> PeekJwtClaims(const std::string& token) {
    EnsureSodium();
    auto parts = Split(token);
    if (!parts) return std::nullopt;
    return DecodeJson(parts->claims);
}

std::string RandomKey() {
    EnsureSodium();
    std::string key(32, '\0');
    randombytes_buf(key.data(), key.size());
    return key;
}

std::string RandomId(size_t length) {
    EnsureSodium();
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id(length, '0');
    // The - 1 leaves out the literal's terminating zero, so the draw is an even one among 62
    // characters.
    for (char& c : id)
        c = kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return id;
}

} // namespace firebase::internal
