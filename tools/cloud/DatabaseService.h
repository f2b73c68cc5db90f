#pragma once
// The database endpoints: reads of a path (optionally ordered by "Kills" and limited), and
// PATCH updates of named children, every one checked against the rules and the record schema.
#include "tools/cloud/ChangeFeed.h"
#include "tools/cloud/CloudStore.h"
#include "tools/cloud/TokenService.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cloud {

struct DatabaseQuery {
    std::vector<std::string> path;
    bool ordered = false; // orderBy="Kills"
    size_t limit = 0;     // 0 = no limit
    bool last = true;     // limitToLast (else limitToFirst)
};

class DatabaseService {
public:
    DatabaseService(CloudStore& store, TokenService& tokens, ChangeFeed& feed)
        : store_(store), tokens_(tokens), feed_(feed) {}

    // The signed-in user of TOKEN. Throws ApiError 401 (PERMISSION_DENIED when there is none).
    SignedInUser Authenticate(const std::string& token) const;
    // The read URLPATH and PARAMS ask for; throws ApiError 400 on a malformed address or query
    // and 403 when USER may not read it.
    DatabaseQuery PrepareRead(const std::string& urlPath,
                              const std::multimap<std::string, std::string>& params,
                              const SignedInUser& user) const;
    // The value at the query (null when nothing is there); ordered queries keep the ranking's
    // ascending order in the object.
    nlohmann::ordered_json Read(const DatabaseQuery& query);
    // Applies BODY (an object of child paths and values) under URLPATH for USER, all or nothing.
    // Answers the body as written. Throws ApiError 400 / 403.
    nlohmann::json Patch(const std::string& urlPath, const std::string& body,
                         const SignedInUser& user);

    ChangeFeed& feed() { return feed_; }

private:
    CloudStore& store_;
    TokenService& tokens_;
    ChangeFeed& feed_;
};

// Largest PATCH body, in bytes.
constexpr size_t kMaxPatchBytes = 64 * 1024;
// Largest number of children an unordered read of a root answers.
constexpr size_t kMaxUnorderedChildren = 10000;

} // namespace cloud
