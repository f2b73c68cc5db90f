#pragma once
// The server's durable state behind one interface: accounts, refresh tokens, database nodes and
// analytics events. SQLite (one machine) and PostgreSQL (several server processes over one
// primary) implement it; both commit a write before the call returns, so an answered request
// survives a crash.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cloud {

// The store could not do its work (disk, connection). The request fails with 503; nothing of
// the failed call is kept.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Account {
    std::string uid;
    std::string email;        // lower case; empty for anonymous accounts
    std::string passwordHash; // Argon2id string; empty when the account has no password
    std::string displayName;
    std::string photoUrl;
    std::string provider;  // "password", "google.com" or "anonymous"
    std::string googleSub; // the Google subject for "google.com" accounts
    int64_t createdAtMs = 0;
    int64_t lastLoginAtMs = 0;
};

// One node of the database tree: ROOT ("users", "ranking") / KEY (a user id).
struct NodeKey {
    std::string root;
    std::string key;
    bool operator==(const NodeKey&) const = default;
};

// Changes to one node: each pair is a path of children inside the node (empty = the node itself)
// and the value to put there; null removes.
struct NodePatch {
    NodeKey node;
    std::vector<std::pair<std::vector<std::string>, nlohmann::json>> changes;
};

// Checks a node's value after the patches are applied; returns an empty string when it may be
// stored, else why not. A null value means the node is removed.
using NodeValidator = std::function<std::string(const NodeKey&, const nlohmann::json&)>;

struct AnalyticsBatch {
    std::string installId;
    std::string source;
    std::string uid; // empty when uploaded without a token
    int64_t receivedAtMs = 0;
    std::vector<std::string> events; // each one JSON object in text form
};

class CloudStore {
public:
    virtual ~CloudStore() = default;

    // Accounts. CreateAccount returns false (storing nothing) when the e-mail or the Google
    // subject is already taken.
    virtual bool CreateAccount(const Account& account) = 0;
    virtual std::optional<Account> FindAccountById(const std::string& uid) = 0;
    virtual std::optional<Account> FindAccountByEmail(const std::string& email) = 0;
    virtual std::optional<Account> FindAccountByGoogleSub(const std::string& sub) = 0;
    // Replaces the profile fields that are given; false when no such account.
    virtual bool UpdateProfile(const std::string& uid,
                               const std::optional<std::string>& displayName,
                               const std::optional<std::string>& photoUrl) = 0;
    virtual void TouchLogin(const std::string& uid, int64_t atMs) = 0;

    // Refresh tokens are kept only as a hash of the token.
    virtual void AddRefreshToken(const std::string& tokenHash, const std::string& uid,
                                 int64_t expiresAtMs) = 0;
    // The user id of a refresh token that has not expired at NOWMS.
    virtual std::optional<std::string> FindRefreshToken(const std::string& tokenHash,
                                                        int64_t nowMs) = 0;
    // Forgets the refresh tokens that expired before NOWMS.
    virtual void DeleteExpiredRefreshTokens(int64_t nowMs) = 0;

    // The node's value, or null when it does not exist.
    virtual nlohmann::json ReadNode(const NodeKey& node) = 0;
    // Applies every patch in one transaction: each node is read, changed, checked with VALIDATE
    // and written; when a check fails nothing is stored and its reason is returned.
    virtual std::string PatchNodes(const std::vector<NodePatch>& patches,
                                   const NodeValidator& validate) = 0;
    // Children of ROOT ordered by their integer child "Kills" (missing first), then by key; the
    // first or last LIMIT of them, in ascending order.
    virtual std::vector<std::pair<std::string, nlohmann::json>>
    QueryByKills(const std::string& root, size_t limit, bool last) = 0;
    // Every child of ROOT ordered by key (for unfiltered reads of small roots).
    virtual std::vector<std::pair<std::string, nlohmann::json>> ReadRoot(const std::string& root,
                                                                         size_t limit) = 0;

    // Calls CHANGED (on a thread of the store) with every node that any process sharing this
    // store has committed a change to, so event streams of every server behind one database
    // hear of each write; with nullopt when changes may have been missed. A store only one
    // process uses need not report.
    virtual void WatchChanges(std::function<void(const std::optional<NodeKey>& node)> changed) {}

    // Appends one upload's events; events are never changed afterwards.
    virtual void AppendAnalytics(const AnalyticsBatch& batch) = 0;
    virtual size_t CountAnalytics() = 0;
};

// Applies one patch's changes to VALUE (null = no node yet) and returns the new value, with
// objects left empty by removals pruned (an empty node does not exist).
nlohmann::json ApplyNodeChanges(nlohmann::json value, const NodePatch& patch);
// The node's integer "Kills", the ordering column.
std::optional<int64_t> KillsOf(const nlohmann::json& value);

// SQLite file PATH (WAL, synchronous FULL). Throws StoreError when it cannot open.
std::unique_ptr<CloudStore> OpenSqliteStore(const std::string& path);
// PostgreSQL at the libpq connection URL, with a pool of CONNECTIONS. Throws StoreError.
std::unique_ptr<CloudStore> OpenPostgresStore(const std::string& url, size_t connections);

} // namespace cloud
