#pragma once
// The realtime database: a JSON tree addressed by slash-separated paths. References read and
// patch a node; queries order a node's children by one of their members and keep the last N.
// Access follows the signed-in user of the database's app: a user reads and writes only
// "users/<own id>", reads all of "ranking" and writes only "ranking/<own id>".
//
// GetValueAsync and UpdateChildrenAsync end on an SDK thread, faulted with a DatabaseException
// when refused or unreachable. Value-changed handlers run on an SDK thread: first with the
// current value, then after every change of it (this client's writes and other clients').
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Task.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/FirebaseException.h"

namespace firebase::database {

class FirebaseDatabase;

// The database error codes (the SDK's names and values).
enum class Error : int32_t {
    None = 0,
    DataStale = -1,
    OperationFailed = -2,
    PermissionDenied = -3,
    Disconnected = -4,
    ExpiredToken = -6,
    InvalidToken = -7,
    MaxRetries = -8,
    OverriddenBySet = -9,
    Unavailable = -10,
    UserCodeException = -11,
    NetworkError = -24,
    WriteCanceled = -25,
    UnknownError = -999,
};

struct DatabaseError {
    Error Code = Error::None;
    std::string Message;
    std::string Details;
};

class DatabaseException : public FirebaseException {
public:
    explicit DatabaseException(DatabaseError error)
        : FirebaseException(static_cast<int>(error.Code), error.Message), error_(std::move(error)) {
    }
    const DatabaseError& Error() const { return error_; }

private:
    DatabaseError error_;
};

// The value of a node at the time it was read. Children come in the order of the query that
// read them (by the ordering member, then by key), else by key.
class DataSnapshot {
public:
    DataSnapshot() = default;
    DataSnapshot(std::string key, nlohmann::json value, std::vector<std::string> order = {});

    const std::string& Key() const { return key_; }
    bool Exists() const { return !value_.is_null(); }
    // The value as JSON text; "" when the node does not exist.
    std::string GetRawJsonValue() const;
    const nlohmann::json& Value() const { return value_; }
    std::vector<DataSnapshot> Children() const;
    size_t ChildrenCount() const;
    DataSnapshot Child(const std::string& path) const;
    bool HasChild(const std::string& path) const;

private:
    std::string key_;
    nlohmann::json value_;
    std::vector<std::string> order_; // child keys in query order; empty = by key
};

struct ValueChangedEventArgs {
    std::optional<DatabaseError> DatabaseError; // set when the subscription was refused or lost
    DataSnapshot Snapshot;
};

using ValueChangedHandler = std::function<void(const ValueChangedEventArgs&)>;

// A subscription. It lasts until Remove() is called on any copy (dropping the handle does not
// end it, so a handler may be attached and forgotten).
class ValueListener {
public:
    ValueListener() = default;
    void Remove();
    bool Active() const;

    struct Impl;
    explicit ValueListener(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

class Query {
public:
    // Children ordered by their member KEY (missing first, then numbers, then text), ties by key.
    Query OrderByChild(const std::string& key) const;
    // Only the last COUNT children of the ordering.
    Query LimitToLast(uint32_t count) const;

    engine::Task<DataSnapshot> GetValueAsync() const;

    // Calls HANDLER with the current value and after every change, until the listener goes.
    ValueListener AddValueChanged(ValueChangedHandler handler) const;

    const std::string& Path() const { return path_; }
    const std::string& OrderBy() const { return orderBy_; }
    std::optional<uint32_t> Limit() const { return limit_; }
    FirebaseDatabase* Database() const { return database_; }

protected:
    friend class FirebaseDatabase;
    Query(FirebaseDatabase* database, std::string path)
        : database_(database), path_(std::move(path)) {}
    FirebaseDatabase* database_ = nullptr;
    std::string path_; // without leading or trailing slash; "" = the root
    std::string orderBy_;
    std::optional<uint32_t> limit_;
};

class DatabaseReference : public Query {
public:
    // The last segment of the path; "" for the root.
    std::string Key() const;
    DatabaseReference Child(const std::string& path) const;
    // Replaces each listed child (a key or a slash path below this node) with its value; a null
    // value removes the child. Other children stay as they are.
    engine::Task<> UpdateChildrenAsync(const std::map<std::string, nlohmann::json>& update) const;

private:
    friend class FirebaseDatabase;
    using Query::Query;
};

class FirebaseDatabase {
public:
    static FirebaseDatabase* DefaultInstance();
    static FirebaseDatabase* GetInstance(FirebaseApp* app);
    static FirebaseDatabase* GetInstance(const std::string& url);
    static FirebaseDatabase* GetInstance(FirebaseApp* app, const std::string& url);

    FirebaseApp* App() const { return app_; }
    const std::string& Url() const { return url_; }

    DatabaseReference RootReference();
    DatabaseReference GetReference(const std::string& path);

    FirebaseDatabase(const FirebaseDatabase&) = delete;
    FirebaseDatabase& operator=(const FirebaseDatabase&) = delete;

private:
    FirebaseDatabase(FirebaseApp* app, std::string url) : app_(app), url_(std::move(url)) {}
    FirebaseApp* app_;
    std::string url_;
};

} // namespace firebase::database
