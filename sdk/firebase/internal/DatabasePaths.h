#pragma once
// Paths, access rules and child ordering of the database, shared by both backends and the
// client side of queries.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace firebase::internal {

// "/a//b/" -> {"a", "b"}.
std::vector<std::string> SplitPath(const std::string& path);
std::string JoinPath(const std::vector<std::string>& segments);
// A key the database accepts: not empty, at most 768 bytes, none of . $ # [ ] / or control
// characters.
bool IsValidKey(const std::string& key);

// The access rules: a signed-in user reads and writes "users/<own id>" and what is below it,
// reads "ranking" and all below it, and writes "ranking/<own id>" and below.
bool CanRead(const std::string& uid, const std::vector<std::string>& path);
bool CanWrite(const std::string& uid, const std::vector<std::string>& path);

// The keys of OBJECT's children ordered by their member ORDERBY: absent or null first, then
// false, true, numbers ascending, texts, objects; ties by key. Empty ORDERBY orders by key.
std::vector<std::string> OrderedChildKeys(const nlohmann::json& object, const std::string& orderBy);
// OBJECT with only the last LIMIT children of that order.
nlohmann::json LimitToLast(const nlohmann::json& object, const std::string& orderBy, size_t limit);

// The node at SEGMENTS inside ROOT, null when absent.
nlohmann::json ValueAt(const nlohmann::json& root, const std::vector<std::string>& segments,
                       size_t from = 0);
// Sets (or with a null VALUE removes) the node at SEGMENTS inside ROOT, making objects on the
// way and removing objects left empty.
void SetValueAt(nlohmann::json& root, const std::vector<std::string>& segments, size_t from,
                const nlohmann::json& value);

} // namespace firebase::internal
