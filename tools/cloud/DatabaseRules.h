#pragma once
// Where a signed-in user may read and write in the database tree, and what a stored node may
// hold. The tree has two roots: "users/<uid>" (a player's record, the owner's alone) and
// "ranking/<uid>" (everyone signed in reads it; each player writes only their own entry).
#include "tools/cloud/CloudStore.h"

#include <optional>
#include <string>
#include <vector>

namespace cloud {

// The segments of a database address ("/users/abc.json" -> {"users", "abc"}), or nullopt when a
// segment is empty, too long or holds a character keys may not hold (. # $ [ ] or controls).
std::optional<std::vector<std::string>> ParseDatabasePath(const std::string& urlPath);
// Same check for the segments of one key of a PATCH body ("abc/Kills").
std::optional<std::vector<std::string>> ParseKeyPath(const std::string& key);

bool MayRead(const std::vector<std::string>& path, const std::string& uid);
bool MayWrite(const NodeKey& node, const std::string& uid);

// Largest stored node, in bytes of its JSON text.
constexpr size_t kMaxNodeBytes = 16 * 1024;

// Why NODE may not hold VALUE (members, their types and sizes), or an empty string.
std::string ValidateNode(const NodeKey& node, const nlohmann::json& value);

} // namespace cloud
