/*
 * Reads, updates and watches JSON values in an app's database. References and queries are small
 * values holding a path, an order and a limit; their calls copy these into work for an SDK thread,
 * where Read fetches the value with the signed-in user's token and wraps it in a DataSnapshot. A
 * listener opens a change stream whose notices lead to a new read through Refresh, and a result
 * that differs from the last one goes to the handler. An error is delivered and ends the
 * subscription. Database objects stay for the life of the process, so tasks and listeners may hold
 * plain pointers to them.
 */
#include "sdk/firebase/FirebaseDatabase.h"

#include <map>
#include <mutex>

#include "sdk/firebase/FirebaseAuth.h"
#include "sdk/firebase/internal/AuthSession.h"
#include "sdk/firebase/internal/CloudBackend.h"
#include "sdk/firebase/internal/DatabasePaths.h"
#include "sdk/firebase/internal/SdkThreads.h"

namespace firebase::database {
namespace {

using internal::BackendFailure;
using nlohmann::json;

// The tests run in order and the first match wins. Status 0 is taken as a network error whatever
// the code says. A TOKEN_EXPIRED that comes with status 401 is reported as PermissionDenied, and
// with status 400 as ExpiredToken.
DatabaseError MapFailure(const BackendFailure& failure) {
    std::string code = failure.Code();
    if (failure.Status() == 0)
        return {Error::NetworkError, "The operation could not be performed due to a network error.",
                failure.Name()};
    if (code == "PERMISSION_DENIED" || failure.Status() == 401 || failure.Status() == 403)
        return {Error::PermissionDenied,
                "This client does not have permission to perform this operation.", code};
    if (code == "TOKEN_EXPIRED")
        return {Error::ExpiredToken, "The supplied auth token has expired.", code};
    if (code == "INVALID_ID_TOKEN")
        return {Error::InvalidToken, "The supplied auth token was invalid.", code};
    if (failure.Status() == 503) return {Error::Unavailable, "The service is unavailable.", code};
    return {Error::OperationFailed, "The server indicated that this operation failed.", code};
}

// For failures that are neither from the backend nor already a DatabaseException; the text of the
// exception is kept as the details.
DatabaseError FromException(const std::exception& e) {
    return {Error::UnknownError, "An unknown error occurred.", e.what()};
}

struct Access {
    std::shared_ptr<internal::CloudBackend> backend;
    std::shared_ptr<auth::FirebaseAuth::State> session;
};

// The options of DATABASE's backend: its app's, with the database's own address.
AppOptions OptionsOf(const FirebaseDatabase* database) {
    AppOptions options = database->App()->Options();
    // An instance made for its own URL overrides the app's database address; the rest of the app's
    // options stay the same.
    if (!database->Url().empty()) options.DatabaseUrl = database->Url();
    return options;
}

std::shared_ptr<auth::FirebaseAuth::State> SessionOf(const FirebaseDatabase* database) {
    // The shared_ptr made below owns nothing: it is built on an empty owner and just carries the
    // address, so copying or dropping it does not affect the state's lifetime.
    auto* auth = auth::FirebaseAuth::GetAuth(database->App());
    // The session object lives as long as the auth object, which is never destroyed.
    return std::shared_ptr<auth::FirebaseAuth::State>(std::shared_ptr<void>(), &auth->Session());
}

// Runs WORK on an SDK thread and returns its task at once. Each failure caught here ends the task
// as a DatabaseException, so callers have one type to handle.
template <class T, class Work> engine::Task<T> RunDatabase(Work work) {
    engine::TaskCompletionSource<T> source;
    internal::RunOnSdkThread([source, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                source.SetResult();
            } else {
                source.SetResult(work());
            }
        } catch (const BackendFailure& failure) {
            source.SetException(DatabaseException(MapFailure(failure)));
        } catch (const DatabaseException& e) {
            source.SetException(e);
        } catch (const std::exception& e) {
            source.SetException(DatabaseException(FromException(e)));
        }
    });
    return source.GetTask();
}

// The key of a location is its last segment. A path without segments has none and gives an empty
// string.
std::string LastSegment(const std::string& path) {
    auto segments = internal::SplitPath(path);
    return segments.empty() ? std::string() : segments.back();
}

// The one read path for single reads and listeners. It blocks on the network, first perhaps for a
// new token and then for the value, and lets failures through to the caller. With nobody signed in
// the token is empty and the backend decides.
DataSnapshot Read(const FirebaseDatabase* database, const std::string& path,
                  const std::string& orderBy, std::optional<uint32_t> limit) {
    auto session = SessionOf(database);
    std::string token = session->FreshIdToken();
    json value = internal::BackendFor(OptionsOf(database))
                     ->DatabaseGet(token, internal::DatabaseQuery{path, orderBy, limit});
    std::vector<std::string> order;
    // A JSON object holds its members sorted by key, so the order asked for has to be worked out
    // here and kept beside the value. It is done before the value is moved into the snapshot.
    if (!orderBy.empty() && value.is_object()) order = internal::OrderedChildKeys(value, orderBy);
    return DataSnapshot(LastSegment(path), std::move(value), std::move(order));
}

} // namespace

// --- snapshots ---

DataSnapshot::DataSnapshot(std::string key, nlohmann::json value, std::vector<std::string> order)
    : key_(std::move(key)), value_(std::move(value)), order_(std::move(order)) {}

// A null value gives an empty string, not the text "null".
std::string DataSnapshot::GetRawJsonValue() const {
    return value_.is_null() ? std::string() : value_.dump();
}

// Children in query order when the snapshot has one, otherwise in key order, which compares text:
// "item10" comes before "item2". A value that is not an object has no children. The children carry
// no order of their own.
std::vector<DataSnapshot> DataSnapshot::Children() const {
    std::vector<DataSnapshot> out;
    if (!value_.is_object()) return out;
    if (!order_.empty()) {
        for (const auto& key : order_)
            if (value_.contains(key)) out.emplace_back(key, value_.at(key));
        return out;
    }
    for (auto it = value_.begin(); it != value_.end(); ++it)
        out.emplace_back(it.key(), it.value());
    return out;
}

size_t DataSnapshot::ChildrenCount() const {
    return value_.is_object() ? value_.size() : 0;
}

// PATH may go down several levels; the result is keyed by its last segment, so Child("a/b") has
// the key "b". The new snapshot has no query order.
DataSnapshot DataSnapshot::Child(const std::string& path) const {
    return DataSnapshot(LastSegment(path), internal::ValueAt(value_, internal::SplitPath(path)));
}

bool DataSnapshot::HasChild(const std::string& path) const {
    return Child(path).Exists();
}

// --- listeners ---

struct ValueListener::Impl : std::enable_shared_from_this<ValueListener::Impl> {
    // The query's fields and the handler are set by AddValueChanged before the listener is shared
    // and do not change afterwards, so they are read without the mutex.
    const FirebaseDatabase* database;
    std::string path, orderBy;
    std::optional<uint32_t> limit;
    ValueChangedHandler handler;

    // Guards the fields below it. It is released before the handler is called and before the
    // stream is destroyed.
    std::mutex mutex;
    bool active = true;
    bool fetching = false, again = false;
    // Value and child keys of the last result. It starts empty, so the first read is delivered
    // even when the value is null.
    std::optional<std::pair<json, std::vector<std::string>>> last;
    std::unique_ptr<internal::ChangeStream> stream;

    void Deliver(const ValueChangedEventArgs& args) {
        {
            std::lock_guard lock(mutex);
            if (!active) return;
        }
        // Called without the lock because the handler may call Remove or Active, which take this
        // mutex. A Remove that lands between the check and this call does not stop it.
        handler(args);
    }

    void Fail(const DatabaseError& error) {
        ValueChangedEventArgs args;
        args.DatabaseError = error;
        // Must come before Remove, which clears the active flag and would make Deliver drop the
        // error.
        Deliver(args);
        Remove();
    }

    // Reads the query again and delivers it when it differs from what was delivered last.
    // Calls that arrive while a read runs fold into one more read after it.
    void Refresh() {
        {
            std::lock_guard lock(mutex);
            if (!active) return;
            // If three notices arrive during one read they all set the same flag, and one more
            // read follows, which sees all three changes.
            if (fetching) {
                again = true;
                return;
            }
            fetching = true;
        }
        for (;;) {
            try {
                // Reads without holding the mutex, so notices and Remove are not held up by the
                // network.
                DataSnapshot snapshot = Read(database, path, orderBy, limit);
                std::vector<std::string> order;
                for (auto& c : snapshot.Children())
                    order.push_back(c.Key());
                bool changed;
                {
                    std::lock_guard lock(mutex);
                    auto now = std::make_pair(snapshot.Value(), order);
                    // Notices that leave the query's result as it was, such as a change outside
                    // its limit, are dropped here.
                    changed = !last || *last != now;
                    if (changed) last = std::move(now);
                }
                if (changed) Deliver(ValueChangedEventArgs{std::nullopt, snapshot});
            } catch (const BackendFailure& failure) {
                {
                    std::lock_guard lock(mutex);
                    // Cleared before Fail because the loop is left here and no later step would do
                    // it.
                    fetching = false;
                }
                Fail(MapFailure(failure));
                return;
            } catch (const std::exception& e) {
                {
                    std::lock_guard lock(mutex);
                    fetching = false;
                }
                Fail(FromException(e));
                return;
            }
            std::lock_guard lock(mutex);
            // The flag test and the clearing of fetching share one lock. A notice therefore either
            // sets again in time for another round or finds fetching false and starts its own
            // read.
            if (!again || !active) {
                fetching = false;
                return;
            }
            again = false;
        }
    }

    void Start() {
        // The callbacks hold weak references because this object owns the stream; strong ones
        // would form a cycle that keeps both alive.
        std::weak_ptr<Impl> weak = weak_from_this();
        auto session = SessionOf(database);
        try {
            auto s = internal::BackendFor(OptionsOf(database))
                         ->Listen([session] { return session->FreshIdToken(); }, path,
                                  [weak] {
                                      if (auto self = weak.lock()) self->Refresh();
                                  },
                                  [weak](const BackendFailure& failure) {
                                      if (auto self = weak.lock()) self->Fail(MapFailure(failure));
                                  });
            std::lock_guard lock(mutex);
            // If Remove ran while the stream was being opened, the stream is not kept. It is then
            // destroyed at the end of this block, after the lock, which was declared later, has
            // been released.
            if (active) stream = std::move(s);
        } catch (const BackendFailure& failure) {
            Fail(MapFailure(failure));
            return;
        } catch (const std::exception& e) {
            Fail(FromException(e));
            return;
        }
        // The first read comes after the stream is open, so a change between the two is either in
        // this read or announced by the stream.
        Refresh();
    }

    void Remove();
};

namespace {
// Live listeners, kept here so that a forgotten handle does not end its subscription.
std::mutex& ListenersMutex() {
    // Not freed, like the map below, so that listeners still running on SDK threads at process
    // exit can reach them.
    static auto* m = new std::mutex;
    return *m;
}
std::map<ValueListener::Impl*, std::shared_ptr<ValueListener::Impl>>& Listeners() {
    static auto* l = new std::map<ValueListener::Impl*, std::shared_ptr<ValueListener::Impl>>;
    return *l;
}
} // namespace

// Ends the subscription and may be called more than once: a later call finds no stream and no
// registry entry. The flag is cleared first, so that Start and Refresh stop at their next check.
void ValueListener::Impl::Remove() {
    std::unique_ptr<internal::ChangeStream> ending;
    {
        std::lock_guard lock(mutex);
        active = false;
        ending = std::move(stream);
    }
    // Destroyed after the lock is released, so a stream callback waiting for this mutex can go on
    // even if the destructor waits for that callback.
    ending.reset();
    // Every caller holds its own reference, so the registry's can go here.
    std::shared_ptr<Impl> registered;
    {
        std::lock_guard lock(ListenersMutex());
        auto found = Listeners().find(this);
        if (found == Listeners().end()) return;
        // Moved out before the erase, so the registry's reference is released after ListenersMutex
        // has been unlocked.
        registered = std::move(found->second);
        Listeners().erase(found);
    }
}

void ValueListener::Remove() {
    if (impl_) impl_->Remove();
}

bool ValueListener::Active() const {
    // A handle without a subscription counts as inactive, and Remove on it does nothing.
    if (!impl_) return false;
    std::lock_guard lock(impl_->mutex);
    return impl_->active;
}

// --- queries and references ---

Query Query::OrderByChild(const std::string& key) const {
    // Changes a copy and leaves this query as it was, so one query can be the base for several
    // others.
    Query q = *this;
    q.orderBy_ = key;
    return q;
}

Query Query::LimitToLast(uint32_t count) const {
    Query q = *this;
    q.limit_ = count;
    return q;
}

engine::Task<DataSnapshot> Query::GetValueAsync() const {
    // Copies the fields because the query may be a temporary that is gone before the thread runs.
    const FirebaseDatabase* database = database_;
    std::string path = path_, orderBy = orderBy_;
    auto limit = limit_;
    return RunDatabase<DataSnapshot>(
        [database, path, orderBy, limit] { return Read(database, path, orderBy, limit); });
}

ValueListener Query::AddValueChanged(ValueChangedHandler handler) const {
    auto impl = std::make_shared<ValueListener::Impl>();
    impl->database = database_;
    impl->path = path_;
    impl->orderBy = orderBy_;
    impl->limit = limit_;
    impl->handler = std::move(handler);
    {
        std::lock_guard lock(ListenersMutex());
        // Registered before the work is started, so a failure in Start or an early Remove finds
        // the entry to erase. If Remove comes before Start has run, Start gives its stream up
        // again and Refresh returns at once.
        Listeners()[impl.get()] = impl;
    }
    internal::RunOnSdkThread([impl] { impl->Start(); });
    return ValueListener(impl);
}

std::string DatabaseReference::Key() const {
    return LastSegment(path_);
}

DatabaseReference DatabaseReference::Child(const std::string& path) const {
    // Joins by segments: Child("c/d") on a reference with the segments a and b leads to a, b, c,
    // d.
    auto segments = internal::SplitPath(path_);
    for (auto& s : internal::SplitPath(path))
        segments.push_back(s);
    return DatabaseReference(database_, internal::JoinPath(segments));
}

engine::Task<>
DatabaseReference::UpdateChildrenAsync(const std::map<std::string, nlohmann::json>& update) const {
    const FirebaseDatabase* database = database_;
    std::string path = path_;
    // The update is copied on the calling thread, so the caller may change or drop its map as soon
    // as this returns. Its keys are passed on as they are.
    json children = json::object();
    for (const auto& [key, value] : update)
        children[key] = value;
    return RunDatabase<void>([database, path, children] {
        auto session = SessionOf(database);
        std::string token = session->FreshIdToken();
        internal::BackendFor(OptionsOf(database))->DatabasePatch(token, path, children);
    });
}

// --- database objects ---

FirebaseDatabase* FirebaseDatabase::DefaultInstance() {
    return GetInstance(FirebaseApp::DefaultInstance());
}

FirebaseDatabase* FirebaseDatabase::GetInstance(FirebaseApp* app) {
    // The app's address may be empty; OptionsOf then leaves the app's options unchanged.
    return GetInstance(app, app->Options().DatabaseUrl);
}

FirebaseDatabase* FirebaseDatabase::GetInstance(const std::string& url) {
    return GetInstance(FirebaseApp::DefaultInstance(), url);
}

FirebaseDatabase* FirebaseDatabase::GetInstance(FirebaseApp* app, const std::string& url) {
    static std::mutex mutex;
    static auto* databases = new std::map<std::pair<FirebaseApp*, std::string>, FirebaseDatabase*>;
    std::lock_guard lock(mutex);
    // App and URL together form the key, so the same pair gives the same object again, and one app
    // can have several databases.
    auto& slot = (*databases)[{app, url}];
    if (!slot) slot = new FirebaseDatabase(app, url);
    return slot;
}

DatabaseReference FirebaseDatabase::RootReference() {
    return DatabaseReference(this, "");
}

DatabaseReference FirebaseDatabase::GetReference(const std::string& path) {
    // Splitting and joining brings the path into the same form that Child produces.
    return DatabaseReference(this, internal::JoinPath(internal::SplitPath(path)));
}

} // namespace firebase::database
