#pragma once
// Server keys: given base64 in a setting, or else kept in a file of the data folder that the
// server makes on first start (random, mode 0600), so tokens stay valid across restarts.
#include <string>

namespace cloud {

// The key of setting SETTING (standard base64 of at least 32 bytes) when set, else the key in
// FILE, made when missing. Throws std::runtime_error when neither can be had.
std::string LoadOrCreateKey(const std::string& setting, const std::string& file);

} // namespace cloud
