#pragma once
// Passwords are kept only as Argon2id hash strings (salt and cost inside the string).
#include <string>

namespace cloud {

// Throws std::runtime_error when the hash cannot be made (out of memory).
std::string HashPassword(const std::string& password);
bool VerifyPassword(const std::string& password, const std::string& hash);

} // namespace cloud
