/*
 * Serves database reads and PATCH updates in stages that must run in order. Authenticate turns a
 * token into a user, PrepareRead turns an address and its parameters into a permitted query, and
 * Read fetches that query without checking permission again. Patch does its own parsing and
 * permission checks, hands the store one group of changes per node together with the schema check,
 * and publishes to the feed only after the store has accepted them.
 */
#include "tools/cloud/DatabaseService.h"
#include "tools/cloud/JsonBody.h"

#include "tools/cloud/ApiError.h"
#include "tools/cloud/DatabaseRules.h"

#include <set>

namespace cloud {
namespace {

size_t ParseLimit(const std::string& text) {
    // Six digits at most keep the value at 999999 or less, so std::stoul cannot overflow. Signs
    // and blanks are refused as non-digits, while "0" and "000" get this far and fail the test for
    // zero below.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        throw ApiError(400, "INVALID_QUERY : limit must be a positive integer");
    }
    size_t n = std::stoul(text);
    if (n == 0) throw ApiError(400, "INVALID_QUERY : limit must be a positive integer");
    return n;
}

// An absent parameter and one given with an empty value look the same to the caller.
std::string Param(const std::multimap<std::string, std::string>& params, const std::string& name) {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

} // namespace

SignedInUser DatabaseService::Authenticate(const std::string& token) const {
    if (token.empty()) throw ApiError(401, "PERMISSION_DENIED");
    return tokens_.VerifyIdToken(token);
}

DatabaseQuery DatabaseService::PrepareRead(const std::string& urlPath,
                                           const std::multimap<std::string, std::string>& params,
                                           const SignedInUser& user) const {
    auto path = ParseDatabasePath(urlPath);
    if (!path) throw ApiError(400, "INVALID_PATH");
    DatabaseQuery q;
    q.path = *path;
    std::string orderBy = Param(params, "orderBy");
    std::string first = Param(params, "limitToFirst");
    std::string last = Param(params, "limitToLast");
    if (!orderBy.empty()) {
        // The value must arrive as a JSON string, with its quotes: orderBy="Kills" passes and
        // orderBy=Kills does not.
        if (orderBy != "\"Kills\"") {
            throw ApiError(400, "INVALID_QUERY : Index not defined, add \".indexOn\": " + orderBy +
                                    " to the rules");
        }
        if (q.path.size() != 1) {
            throw ApiError(400, "INVALID_QUERY : orderBy is served on a root of the tree");
        }
        q.ordered = true;
    } else if (!first.empty() || !last.empty()) {
        throw ApiError(400, "INVALID_QUERY : orderBy must be defined when other query "
                            "parameters are defined");
    }
    if (!first.empty() && !last.empty()) {
        throw ApiError(400, "INVALID_QUERY : limitToFirst and limitToLast exclude each other");
    }
    // DatabaseQuery takes the last rows by default, so only limitToFirst has to change the flag.
    // With limitToLast=50 the query ends up with limit 50 and last still true.
    if (!last.empty()) q.limit = ParseLimit(last);
    if (!first.empty()) {
        q.limit = ParseLimit(first);
        q.last = false;
    }
    // This comes after the syntax checks, so a malformed query answers 400 even where the user has
    // no access. It also guarantees Read a path that is not empty.
    if (!MayRead(q.path, user.uid)) throw ApiError(403, "PERMISSION_DENIED");
    return q;
}

// Expects a query from PrepareRead: the path is indexed without a size check, and its permission
// is taken as settled.
nlohmann::ordered_json DatabaseService::Read(const DatabaseQuery& q) {
    const auto& path = q.path;
    if (path.size() == 1) {
        std::vector<std::pair<std::string, nlohmann::json>> rows;
        if (q.ordered) {
            // One row more than the maximum is requested when no limit is given, so 10001 rows
            // reveal that there are too many without loading the rest. A limit above 10000 is
            // accepted, but it fails below if that many rows exist.
            rows =
                store_.QueryByKills(path[0], q.limit ? q.limit : kMaxUnorderedChildren + 1, q.last);
        } else {
            rows = store_.ReadRoot(path[0], kMaxUnorderedChildren + 1);
        }
        if (rows.size() > kMaxUnorderedChildren) {
            throw ApiError(400, "INVALID_QUERY : more than " +
                                    std::to_string(kMaxUnorderedChildren) +
                                    " children; use orderBy with a limit");
        }
        if (rows.empty()) return nullptr;
        // An ordered object keeps the rows in the sequence the store returned; a plain json object
        // would sort them by key and lose the ranking.
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        for (auto& [key, value] : rows)
            out[key] = nlohmann::ordered_json(value);
        return out;
    }
    // The store is asked for the whole node, and deeper segments are then followed in memory. A
    // step that does not exist turns the value into null, which ends the walk.
    nlohmann::json value = store_.ReadNode({path[0], path[1]});
    for (size_t i = 2; i < path.size() && !value.is_null(); ++i) {
        if (value.is_object() && value.contains(path[i])) {
            // The child is copied out before it replaces the value that contains it.
            value = nlohmann::json(value[path[i]]);
        } else if (value.is_array() &&
                   path[i].find_first_not_of("0123456789") == std::string::npos &&
                   path[i].size() < 9 && std::stoul(path[i]) < value.size()) {
            value = nlohmann::json(value[std::stoul(path[i])]);
        } else {
            value = nullptr;
        }
    }
    return nlohmann::ordered_json(value);
}

nlohmann::json DatabaseService::Patch(const std::string& urlPath, const std::string& body,
                                      const SignedInUser& user) {
    auto base = ParseDatabasePath(urlPath);
    if (!base) throw ApiError(400, "INVALID_PATH");
    if (body.size() > kMaxPatchBytes) throw ApiError(413, "PAYLOAD_TOO_LARGE");
    auto changes = ParseRequestJson(body);
    if (changes.is_discarded() || !changes.is_object()) {
        throw ApiError(400, "INVALID_DATA : the body must be a JSON object");
    }

    // All keys are checked before the store is called, so one refused key stops the entire request
    // with nothing written.
    std::vector<NodePatch> patches;
    for (const auto& [key, value] : changes.items()) {
        auto keyPath = ParseKeyPath(key);
        if (!keyPath) throw ApiError(400, "INVALID_PATH");
        std::vector<std::string> full = *base;
        full.insert(full.end(), keyPath->begin(), keyPath->end());
        // Fewer than two segments would name a whole root, as the key "users" does under "/.json",
        // and no player may replace that.
        if (full.size() < 2) throw ApiError(403, "PERMISSION_DENIED");
        NodeKey node{full[0], full[1]};
        if (!MayWrite(node, user.uid)) throw ApiError(403, "PERMISSION_DENIED");
        // What remains is the path inside the node. It is empty when the key names the node
        // itself, so the change then applies to the entire record; a null there removes it.
        std::vector<std::string> inner(full.begin() + 2, full.end());
        // Changes to the same node are gathered in one patch, so "users/abc/Coin" and
        // "users/abc/Level" reach the store together.
        auto it = std::find_if(patches.begin(), patches.end(),
                               [&](const NodePatch& p) { return p.node == node; });
        if (it == patches.end()) {
            patches.push_back({node, {}});
            it = patches.end() - 1;
        }
        it->changes.emplace_back(std::move(inner), value);
    }

    std::string why = store_.PatchNodes(patches, ValidateNode);
    if (!why.empty()) throw ApiError(400, "INVALID_DATA : " + why);
    // Each changed node is announced under its root and its own path. The set drops repeats, so
    // changes to both records of "abc" publish "ranking", "ranking/abc", "users" and "users/abc"
    // once each.
    std::set<std::string> topics;
    for (const auto& p : patches) {
        topics.insert(p.node.root);
        topics.insert(p.node.root + "/" + p.node.key);
    }
    for (const auto& topic : topics)
        feed_.Publish(topic);
    return changes;
}

} // namespace cloud
