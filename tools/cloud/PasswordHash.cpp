#include "tools/cloud/PasswordHash.h"

#include <sodium.h>
#include <stdexcept>

namespace cloud {

std::string HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES];
    // The interactive limits keep a sign-in near a tenth of a second and 64 MiB.
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return out;
}

bool VerifyPassword(const std::string& password, const std::string& hash) {
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

} // namespace cloud
