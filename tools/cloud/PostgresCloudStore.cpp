// The store for deployments that outgrow one machine: several server processes over one
// PostgreSQL primary. Each call leases a connection from a small pool; every statement has its
// values bound as parameters, never spliced into the SQL text.
#include "tools/cloud/CloudStore.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>

namespace cloud {
namespace {

// PQexec takes this whole script in one call, whereas PQexecParams, which Connection::Exec uses,
// accepts a single command. Each CREATE says IF NOT EXISTS, so it can run at every start, but a
// column changed here does not reach a table that already exists. email and google_sub are
// nullable because UNIQUE lets many NULLs stand side by side, while two empty strings would clash.
const char* kSchema = R"(
SET client_min_messages TO WARNING;
SELECT pg_advisory_lock(74185);
CREATE TABLE IF NOT EXISTS accounts (
    uid TEXT PRIMARY KEY,
    email TEXT UNIQUE,
    password_hash TEXT NOT NULL DEFAULT '',
    display_name TEXT NOT NULL DEFAULT '',
    photo_url TEXT NOT NULL DEFAULT '',
    provider TEXT NOT NULL,
    google_sub TEXT UNIQUE,
    created_at BIGINT NOT NULL,
    last_login_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
    token_hash TEXT PRIMARY KEY,
    uid TEXT NOT NULL,
    expires_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_by_expiry ON refresh_tokens (expires_at);
-- Keys compare byte by byte whatever the database's locale, as on SQLite.
CREATE TABLE IF NOT EXISTS nodes (
    root TEXT COLLATE "C" NOT NULL,
    key TEXT COLLATE "C" NOT NULL,
    body TEXT NOT NULL,
    kills BIGINT,
    PRIMARY KEY (root, key)
);
-- NULLS FIRST so that both query orders (ascending with a missing count first, and its
-- reverse) walk the index.
CREATE INDEX IF NOT EXISTS nodes_by_kills ON nodes (root, kills NULLS FIRST, key);
CREATE TABLE IF NOT EXISTS analytics_events (
    id BIGSERIAL PRIMARY KEY,
    received_at BIGINT NOT NULL,
    install_id TEXT NOT NULL,
    source TEXT NOT NULL,
    uid TEXT NOT NULL,
    event TEXT NOT NULL
);
SELECT pg_advisory_unlock(74185);
)";

// A query result, cleared on scope exit.
class Result {
public:
    // Takes ownership of R. Copying is deleted because two owners would clear the same PGresult
    // twice.
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(r_); }
    bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col); }
    // PQgetvalue gives an empty string for SQL NULL, so a NULL column and an empty one look the
    // same here.
    std::string Text(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col), size_t(PQgetlength(r_, row, col)));
    }
    // Columns arrive as text, so "1700" is parsed into 1700. A NULL column reads as empty text, on
    // which std::stoll throws std::invalid_argument.
    int64_t Int(int row, int col) const { return std::stoll(Text(row, col)); }
    // PQcmdTuples is text as well: "3" after an UPDATE that matched three rows, and empty for a
    // command that reports no count, which atoi turns into 0.
    int Affected() const { return std::atoi(PQcmdTuples(r_)); }

private:
    PGresult* r_;
};

// Bound parameters: nullopt is SQL NULL.
using Params = std::vector<std::optional<std::string>>;

// Not derived from StoreError, so CreateAccount can tell a value that is already taken from a
// database failure.
struct UniqueViolation {};

// Borrows the PGconn of a lease: it neither opens nor closes it, and must not outlive the lease.
class Connection {
public:
    explicit Connection(PGconn* c) : c_(c) {}

    Result Exec(const char* sql, const Params& params = {}) {
        // The pointers reach into the strings of PARAMS, which stay alive through the blocking
        // call below. A null pointer means SQL NULL, and since no types are passed the server
        // infers each one from the statement.
        std::vector<const char*> values;
        for (const auto& p : params)
            values.push_back(p ? p->c_str() : nullptr);
        PGresult* r =
            PQexecParams(c_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // STATE points into the result, so the code and the message are both copied before
            // PQclear. 23505 is PostgreSQL's unique_violation. libpq also accepts a null result
            // here, treating it as a fatal error with no SQLSTATE, which ends as a StoreError.
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            bool unique = state && std::string(state) == "23505";
            std::string why = PQresultErrorMessage(r);
            PQclear(r);
            if (unique) throw UniqueViolation();
            throw StoreError("PostgreSQL: " + why);
        }
        return Result(r);
    }

private:
    PGconn* c_;
};

// Reads by position, 0 to 8, so the order here must change together with the SELECT list of
// kAccountColumns.
Account ReadAccount(const Result& r, int row) {
    Account a;
    a.uid = r.Text(row, 0);
    a.email = r.Text(row, 1);
    a.passwordHash = r.Text(row, 2);
    a.displayName = r.Text(row, 3);
    a.photoUrl = r.Text(row, 4);
    a.provider = r.Text(row, 5);
    a.googleSub = r.Text(row, 6);
    a.createdAtMs = r.Int(row, 7);
    a.lastLoginAtMs = r.Int(row, 8);
    return a;
}

// COALESCE undoes OrNull: an email stored as NULL comes back as an empty string. FindAccount
// appends its WHERE clause directly, which is why the text ends in a space.
const std::string kAccountColumns = "SELECT uid, COALESCE(email, ''), password_hash, "
                                    "display_name, photo_url, provider, COALESCE(google_sub, ''), "
                                    "created_at, last_login_at FROM accounts ";

// Used for the UNIQUE columns, where a second account without an email would be refused if the
// first had stored ''.
std::optional<std::string> OrNull(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

class PostgresCloudStore final : public CloudStore {
    // Called by the constructor alone. When it throws there the destructor does not run, so it
    // closes the earlier connections itself: if the third of four fails, the first two are in
    // free_ and are finished here.
    PGconn* Connect() {
        PGconn* c = PQconnectdb(url_.c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            // PQconnectdb returns an object even for a failed attempt. It owns the message, so the
            // text is copied before PQfinish.
            std::string why = PQerrorMessage(c);
            PQfinish(c);
            for (PGconn* other : free_)
                PQfinish(other);
            free_.clear();
            throw StoreError("Cannot connect to PostgreSQL: " + why);
        }
        return c;
    }

    // Runs WORK on a leased connection; a connection found broken is reset once first.
    template <class Work> auto Use(Work&& work) {
        PGconn* conn = nullptr;
        {
            std::unique_lock lock(mutex_);
            // Waits without a time limit while all connections are leased. WORK must not call Use
            // again: with a pool of one it would wait for the connection it holds itself.
            available_.wait(lock, [&] { return !free_.empty(); });
            conn = free_.back();
            free_.pop_back();
        }
        // Set up before the status checks, so the connection goes back whether WORK returns, WORK
        // throws or the reset fails. The push_back cannot allocate, since free_ once held the
        // whole pool and keeps that capacity.
        struct Return {
            PostgresCloudStore* self;
            PGconn* conn;
            ~Return() {
                {
                    std::lock_guard lock(self->mutex_);
                    self->free_.push_back(conn);
                }
                self->available_.notify_one();
            }
        } giveBack{this, conn};
        // PQreset reconnects with the same settings, outside mutex_, so a slow attempt does not
        // block other leases. PQstatus shows just those breaks an earlier call ran into: a link
        // that died unnoticed makes WORK fail once, and the next lease of that connection resets
        // it.
        if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
        if (PQstatus(conn) != CONNECTION_OK) {
            throw StoreError(std::string("PostgreSQL connection lost: ") + PQerrorMessage(conn));
        }
        Connection c(conn);
        return work(c);
    }

    // WHERE becomes part of the SQL text, so callers pass fixed clauses with $1 and hand the
    // caller's data over as VALUE. Each clause tests a unique column, so there is at most one row.
    std::optional<Account> FindAccount(const std::string& where, const std::string& value) {
        return Use([&](Connection& c) -> std::optional<Account> {
            Result r = c.Exec((kAccountColumns + where).c_str(), {value});
            if (r.Rows() == 0) return std::nullopt;
            return ReadAccount(r, 0);
        });
    }

public:
public:
    PostgresCloudStore(const std::string& url, size_t connections) : url_(url) {
        for (size_t i = 0; i < connections; ++i)
            free_.push_back(Connect());
        // free_ shrinks as connections are leased; all_ keeps every pointer for closing.
        all_ = free_;
        // PQexec returns the result of the last command it ran and stops at the first that fails,
        // so checking this one result covers the whole script.
        PGresult* r = PQexec(all_[0], kSchema);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        std::string why = PQresultErrorMessage(r);
        PQclear(r);
        // As in Connect, a throwing constructor gets no destructor call, so the pool is closed by
        // hand.
        if (!ok) {
            for (PGconn* c : all_)
                PQfinish(c);
            throw StoreError("PostgreSQL schema: " + why);
        }
    }
    // No call may still be running on the store: all_ includes leased connections, which would be
    // closed under their users. The listener is joined first because it reads url_ and
    // stopListening_, and it may take a moment to finish its current wait or connection attempt.
    ~PostgresCloudStore() override {
        stopListening_ = true;
        if (listener_.joinable()) listener_.join();
        for (PGconn* c : all_)
            PQfinish(c);
    }

    // CHANGED runs on the listener thread, not the caller's. Call this once at most: assigning to
    // a std::thread that is still joinable terminates the process.
    void WatchChanges(std::function<void(const std::optional<NodeKey>& node)> changed) override {
        listener_ = std::thread([this, changed = std::move(changed)] { Listen(changed); });
    }

    bool CreateAccount(const Account& a) override {
        return Use([&](Connection& c) {
            try {
                c.Exec("INSERT INTO accounts (uid, email, password_hash, display_name, photo_url, "
                       "provider, google_sub, created_at, last_login_at) VALUES "
                       "($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                       {a.uid, OrNull(a.email), a.passwordHash, a.displayName, a.photoUrl,
                        a.provider, OrNull(a.googleSub), std::to_string(a.createdAtMs),
                        std::to_string(a.lastLoginAtMs)});
            } catch (const UniqueViolation&) {
                // A clash on uid, email or google_sub gives the same false. The INSERT is a
                // transaction by itself, so there is nothing to roll back.
                return false;
            }
            return true;
        });
    }

    std::optional<Account> FindAccountById(const std::string& uid) override {
        return FindAccount("WHERE uid = $1", uid);
    }
    std::optional<Account> FindAccountByEmail(const std::string& email) override {
        return FindAccount("WHERE email = $1", email);
    }
    std::optional<Account> FindAccountByGoogleSub(const std::string& sub) override {
        return FindAccount("WHERE google_sub = $1", sub);
    }

    bool UpdateProfile(const std::string& uid, const std::optional<std::string>& displayName,
                       const std::optional<std::string>& photoUrl) override {
        return Use([&](Connection& c) {
            // A nullopt arrives as NULL and COALESCE then keeps the stored value, while an empty
            // string does overwrite it. Rows count when they match, even if nothing changes, so
            // false means that the uid does not exist.
            return c.Exec("UPDATE accounts SET display_name = COALESCE($1, display_name), "
                          "photo_url = COALESCE($2, photo_url) WHERE uid = $3",
                          {displayName, photoUrl, uid})
                       .Affected() > 0;
        });
    }

    void TouchLogin(const std::string& uid, int64_t atMs) override {
        Use([&](Connection& c) {
            c.Exec("UPDATE accounts SET last_login_at = $1 WHERE uid = $2",
                   {std::to_string(atMs), uid});
            return 0;
        });
    }

    void AddRefreshToken(const std::string& tokenHash, const std::string& uid,
                         int64_t expiresAtMs) override {
        Use([&](Connection& c) {
            // Adding the same hash again replaces its owner and expiry instead of failing.
            c.Exec("INSERT INTO refresh_tokens (token_hash, uid, expires_at) VALUES ($1, $2, $3) "
                   "ON CONFLICT (token_hash) DO UPDATE SET uid = excluded.uid, "
                   "expires_at = excluded.expires_at",
                   {tokenHash, uid, std::to_string(expiresAtMs)});
            return 0;
        });
    }

    std::optional<std::string> FindRefreshToken(const std::string& tokenHash,
                                                int64_t nowMs) override {
        return Use([&](Connection& c) -> std::optional<std::string> {
            // A token is dead from the very millisecond it expires: with expires_at 1000 it is
            // found at 999 but not at 1000. DeleteExpiredRefreshTokens uses the complementary <=,
            // so it removes just what this lookup already refuses.
            Result r = c.Exec("SELECT uid FROM refresh_tokens WHERE token_hash = $1 AND "
                              "expires_at > $2",
                              {tokenHash, std::to_string(nowMs)});
            if (r.Rows() == 0) return std::nullopt;
            return r.Text(0, 0);
        });
    }

    void DeleteExpiredRefreshTokens(int64_t nowMs) override {
        Use([&](Connection& c) {
            c.Exec("DELETE FROM refresh_tokens WHERE expires_at <= $1", {std::to_string(nowMs)});
            return 0;
        });
    }

    nlohmann::json ReadNode(const NodeKey& node) override {
        return Use([&](Connection& c) {
            Result r = c.Exec("SELECT body FROM nodes WHERE root = $1 AND key = $2",
                              {node.root, node.key});
            // A missing node reads as JSON null, the same value that makes PatchNodes delete one.
            if (r.Rows() == 0) return nlohmann::json(nullptr);
            return nlohmann::json::parse(r.Text(0, 0));
        });
    }

    // Applies all patches in one transaction or none of them. Returns an empty string after the
    // commit, or the validator's reason when it refuses a node. VALIDATE runs while a connection
    // is leased and rows are locked, so it should be quick and must not call back into this store.
    std::string PatchNodes(const std::vector<NodePatch>& patches,
                           const NodeValidator& validate) override {
        return Use([&](Connection& c) {
            c.Exec("BEGIN");
            try {
                std::vector<std::pair<NodeKey, nlohmann::json>> results;
                for (const auto& patch : patches) {
                    // A node patched twice in one call must build on its first result: if patch
                    // one sets a and patch two sets b, the second starts from the value that
                    // already has a. SEEN stays valid below because results is not changed until
                    // the end of the round.
                    auto seen = std::find_if(results.begin(), results.end(),
                                             [&](const auto& r) { return r.first == patch.node; });
                    nlohmann::json before = nullptr;
                    if (seen != results.end()) {
                        before = seen->second;
                    } else {
                        // A placeholder row gives a missing node a row to lock, so two first
                        // writes of one node queue up instead of one failing.
                        c.Exec("INSERT INTO nodes (root, key, body) VALUES ($1, $2, 'null') "
                               "ON CONFLICT (root, key) DO NOTHING",
                               {patch.node.root, patch.node.key});
                        // FOR UPDATE holds the row until the transaction ends, so another process
                        // patching the same node waits here and then starts from the committed
                        // value instead of overwriting it.
                        Result r = c.Exec("SELECT body FROM nodes WHERE root = $1 AND key = $2 "
                                          "FOR UPDATE",
                                          {patch.node.root, patch.node.key});
                        before = nlohmann::json::parse(r.Text(0, 0));
                    }
                    nlohmann::json after = ApplyNodeChanges(std::move(before), patch);
                    if (std::string why = validate(patch.node, after); !why.empty()) {
                        // Takes back the earlier patches of this call and the placeholder rows
                        // too, and leaves the connection outside a transaction for its next user.
                        c.Exec("ROLLBACK");
                        return why;
                    }
                    // Null means no node, so the row goes, including a placeholder inserted a
                    // moment ago.
                    if (after.is_null()) {
                        c.Exec("DELETE FROM nodes WHERE root = $1 AND key = $2",
                               {patch.node.root, patch.node.key});
                    } else {
                        std::optional<std::string> kills;
                        // The kills column repeats a value from the body so that the index can
                        // order by it. It is rewritten with each body, and NULL clears an old
                        // count when the new body has none.
                        if (auto k = KillsOf(after)) kills = std::to_string(*k);
                        c.Exec(
                            "UPDATE nodes SET body = $3, kills = $4 WHERE root = $1 AND key = $2",
                            {patch.node.root, patch.node.key, after.dump(), kills});
                    }
                    if (seen != results.end()) {
                        seen->second = after;
                    } else {
                        results.emplace_back(patch.node, std::move(after));
                    }
                }
                // Delivered to the listeners on commit, and only then. Node keys hold no '/'.
                for (const auto& [node, value] : results) {
                    // The results hold each node once, so a node patched twice sends one notice.
                    // Deleted nodes are announced as well. This process's own listener receives
                    // the notices too, being a separate session.
                    c.Exec("SELECT pg_notify('tuoluo_changes', $1)", {node.root + "/" + node.key});
                }
                c.Exec("COMMIT");
            } catch (...) {
                // An error leaves the transaction aborted, and the pooled connection would refuse
                // its next user's statements without this ROLLBACK. If the link is gone the
                // ROLLBACK fails as well; that error is swallowed so that the first one reaches
                // the caller.
                try {
                    c.Exec("ROLLBACK");
                } catch (...) {
                }
                throw;
            }
            return std::string();
        });
    }

    std::vector<std::pair<std::string, nlohmann::json>>
    QueryByKills(const std::string& root, size_t limit, bool last) override {
        // Both directions return rows in ascending order. With counts missing, 3, 5 and 9 and a
        // limit of 2, the first rows are missing and 3. LAST fetches 9 and 5, as LIMIT has to cut
        // from the top, and the reversal below returns 5 and 9. The test on body leaves out
        // placeholder rows.
        return Use([&](Connection& c) {
            // A missing "Kills" orders first, as it does on SQLite.
            Result r = c.Exec(last ? "SELECT key, body FROM nodes WHERE root = $1 AND body <> "
                                     "'null' ORDER BY kills DESC NULLS LAST, key DESC LIMIT $2"
                                   : "SELECT key, body FROM nodes WHERE root = $1 AND body <> "
                                     "'null' ORDER BY kills ASC NULLS FIRST, key ASC LIMIT $2",
                              {root, std::to_string(limit)});
            std::vector<std::pair<std::string, nlohmann::json>> rows;
            for (int i = 0; i < r.Rows(); ++i) {
                rows.emplace_back(r.Text(i, 0), nlohmann::json::parse(r.Text(i, 1)));
            }
            if (last) std::reverse(rows.begin(), rows.end());
            return rows;
        });
    }

    std::vector<std::pair<std::string, nlohmann::json>> ReadRoot(const std::string& root,
                                                                 size_t limit) override {
        return Use([&](Connection& c) {
            Result r = c.Exec("SELECT key, body FROM nodes WHERE root = $1 AND body <> 'null' "
                              "ORDER BY key LIMIT $2",
                              {root, std::to_string(limit)});
            std::vector<std::pair<std::string, nlohmann::json>> rows;
            for (int i = 0; i < r.Rows(); ++i) {
                rows.emplace_back(r.Text(i, 0), nlohmann::json::parse(r.Text(i, 1)));
            }
            return rows;
        });
    }

    void AppendAnalytics(const AnalyticsBatch& batch) override {
        Use([&](Connection& c) {
            // One transaction for the whole batch: either all its events are stored or none, and
            // the inserts share a single commit.
            c.Exec("BEGIN");
            try {
                for (const auto& event : batch.events) {
                    c.Exec("INSERT INTO analytics_events (received_at, install_id, source, uid, "
                           "event) VALUES ($1, $2, $3, $4, $5)",
                           {std::to_string(batch.receivedAtMs), batch.installId, batch.source,
                            batch.uid, event});
                }
                c.Exec("COMMIT");
            } catch (...) {
                // As in PatchNodes, the connection must leave its transaction before it is leased
                // again, and the first error is the one to report.
                try {
                    c.Exec("ROLLBACK");
                } catch (...) {
                }
                throw;
            }
            return 0;
        });
    }

    size_t CountAnalytics() override {
        return Use([&](Connection& c) {
            // COUNT(*) without GROUP BY yields exactly one row, even for an empty table, so row 0
            // can be read unchecked.
            return size_t(c.Exec("SELECT COUNT(*) FROM analytics_events").Int(0, 0));
        });
    }

private:
    // Waits for change notices on a connection of its own; after a lost connection every root
    // counts as changed, since notices sent meanwhile are gone.
    void Listen(const std::function<void(const std::optional<NodeKey>&)>& changed) {
        // Not taken from the pool: LISTEN belongs to a session, and a leased connection would be
        // missing from the pool for the store's whole life.
        PGconn* conn = nullptr;
        while (!stopListening_) {
            if (!conn || PQstatus(conn) != CONNECTION_OK) {
                if (conn) PQfinish(conn);
                conn = PQconnectdb(url_.c_str());
                // A new session listens to nothing, so LISTEN has to be repeated after each
                // reconnect. PQclear accepts the null result of a failed connection.
                PGresult* r = PQstatus(conn) == CONNECTION_OK
                                  ? PQexec(conn, "LISTEN tuoluo_changes")
                                  : nullptr;
                bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
                PQclear(r);
                if (!ok) {
                    // Pauses about a second between attempts, in steps of 100 ms so that the
                    // destructor need not wait for all of it.
                    for (int i = 0; i < 10 && !stopListening_; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                    continue;
                }
                // Comes after LISTEN succeeded: a change committed before that point is covered by
                // this call, and a later one brings a notice. It also runs on the first
                // connection.
                changed(std::nullopt);
            }
            pollfd p{PQsocket(conn), POLLIN, 0};
            // The 200 ms limit is what lets the loop see stopListening_ while no notices arrive. A
            // timeout and an interrupted wait both just start another round.
            if (::poll(&p, 1, 200) <= 0) continue;
            if (!PQconsumeInput(conn)) continue; // the status check above reconnects
            while (PGnotify* n = PQnotifies(conn)) {
                std::string node = n->extra;
                // Splits at the first slash, so "a/b" becomes root "a" and key "b". This undoes
                // the joining in PatchNodes and needs a root without a slash.
                size_t slash = node.find('/');
                if (slash != std::string::npos) {
                    changed(NodeKey{node.substr(0, slash), node.substr(slash + 1)});
                }
                PQfreemem(n);
            }
        }
        if (conn) PQfinish(conn);
    }

    std::string url_;
    // Atomic because the destructor sets it while the listener thread reads it without a lock.
    std::atomic<bool> stopListening_{false};
    std::thread listener_;
    // Guards free_. It is held just to take or give back a connection, not while a statement runs.
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<PGconn*> free_;
    std::vector<PGconn*> all_;
};

} // namespace

std::unique_ptr<CloudStore> OpenPostgresStore(const std::string& url, size_t connections) {
    // At least one connection is needed: with none, the constructor would have no all_[0] to run
    // the schema on, and each call would wait forever.
    return std::make_unique<PostgresCloudStore>(url, std::max<size_t>(1, connections));
}

} // namespace cloud
