// The single-machine store: one SQLite file in WAL mode with synchronous FULL, so a statement
// that returned is on disk. One connection serves all requests under a lock; SQLite writes one
// transaction at a time anyway, and the ranking read is one index walk.
#include "tools/cloud/CloudStore.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sqlite3.h>

namespace cloud {
namespace {

// Runs at each start and leaves existing tables alone, so a column changed here does not reach an
// old file. UNIQUE ignores NULLs, which is why accounts without an email store NULL rather than
// ''. nodes_by_kills has the order of QueryByKills, which can walk it in either direction.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    uid TEXT PRIMARY KEY,
    email TEXT UNIQUE,
    password_hash TEXT NOT NULL DEFAULT '',
    display_name TEXT NOT NULL DEFAULT '',
    photo_url TEXT NOT NULL DEFAULT '',
    provider TEXT NOT NULL,
    google_sub TEXT UNIQUE,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
    token_hash TEXT PRIMARY KEY,
    uid TEXT NOT NULL,
    expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_by_expiry ON refresh_tokens (expires_at);
CREATE TABLE IF NOT EXISTS nodes (
    root TEXT NOT NULL,
    key TEXT NOT NULL,
    body TEXT NOT NULL,
    kills INTEGER,
    PRIMARY KEY (root, key)
);
CREATE INDEX IF NOT EXISTS nodes_by_kills ON nodes (root, kills, key);
CREATE TABLE IF NOT EXISTS analytics_events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    received_at INTEGER NOT NULL,
    install_id TEXT NOT NULL,
    source TEXT NOT NULL,
    uid TEXT NOT NULL,
    event TEXT NOT NULL
);
)";

// A prepared statement, finalised on scope exit.
class Statement {
public:
    // A failed prepare leaves stmt_ null, so nothing leaks although a throwing constructor skips
    // the destructor. DB must outlive the statement.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("SQLite prepare failed: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, while the columns of Text and Int count from 0. SQLITE_TRANSIENT
    // makes SQLite copy the text, so a temporary such as value.dump() may be passed.
    Statement& Bind(int index, const std::string& text) {
        Check(sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int index, int64_t number) {
        Check(sqlite3_bind_int64(stmt_, index, number));
        return *this;
    }
    Statement& BindNull(int index) {
        Check(sqlite3_bind_null(stmt_, index));
        return *this;
    }
    // For the UNIQUE columns, where a second empty string would count as a duplicate but a second
    // NULL does not.
    Statement& BindOptionalText(int index, const std::string& text) {
        return text.empty() ? BindNull(index) : Bind(index, text);
    }
    // True while there is a row; false when done. Throws on failure.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // A type of its own, unrelated to StoreError, so that CreateAccount can turn a duplicate
        // into a plain false.
        if (rc == SQLITE_CONSTRAINT) throw ConstraintViolation();
        throw StoreError(std::string("SQLite step failed: ") + sqlite3_errmsg(db_));
    }
    std::string Text(int column) const {
        // sqlite3_column_text is called before sqlite3_column_bytes because it may convert the
        // value, and the length has to be that of the converted text. SQL NULL gives a null
        // pointer and becomes an empty string.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
    }
    int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    // A statement that has been stepped must be reset before SQLite accepts new bindings. On a
    // fresh statement this does nothing, so a loop may begin with it.
    void Reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    struct ConstraintViolation {};

private:
    void Check(int rc) {
        if (rc != SQLITE_OK)
            throw StoreError(std::string("SQLite bind failed: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Reads by position, so the order must match the SELECT list of kAccountColumns.
Account ReadAccount(const Statement& s) {
    Account a;
    a.uid = s.Text(0);
    a.email = s.Text(1);
    a.passwordHash = s.Text(2);
    a.displayName = s.Text(3);
    a.photoUrl = s.Text(4);
    a.provider = s.Text(5);
    a.googleSub = s.Text(6);
    a.createdAtMs = s.Int(7);
    a.lastLoginAtMs = s.Int(8);
    return a;
}

const char* kAccountColumns = "SELECT uid, COALESCE(email, ''), password_hash, display_name, "
                              "photo_url, provider, COALESCE(google_sub, ''), created_at, "
                              "last_login_at FROM accounts ";

class SqliteCloudStore final : public CloudStore {
public:
    explicit SqliteCloudStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails. It holds the message, so
            // that is copied first, and it still has to be closed; closing a null one does
            // nothing.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("Cannot open the store " + path + ": " + why);
        }
        // Waits up to five seconds for a lock held by another connection to the file before a
        // statement fails as busy.
        sqlite3_busy_timeout(db_, 5000);
        try {
            Exec("PRAGMA journal_mode=WAL");
            Exec("PRAGMA synchronous=FULL");
            Exec("PRAGMA foreign_keys=ON");
            Exec(kSchema);
        } catch (...) {
            // The destructor does not run for a constructor that throws, so the handle is closed
            // here.
            sqlite3_close(db_);
            throw;
        }
    }
    ~SqliteCloudStore() override { sqlite3_close(db_); }

    bool CreateAccount(const Account& a) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "INSERT INTO accounts (uid, email, password_hash, display_name, "
                         "photo_url, provider, google_sub, created_at, last_login_at) VALUES "
                         "(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.Bind(1, a.uid).BindOptionalText(2, a.email).Bind(3, a.passwordHash);
        s.Bind(4, a.displayName).Bind(5, a.photoUrl).Bind(6, a.provider);
        s.BindOptionalText(7, a.googleSub).Bind(8, a.createdAtMs).Bind(9, a.lastLoginAtMs);
        try {
            // One INSERT without an open transaction commits by itself. A duplicate uid, email or
            // google_sub changes nothing and gives false.
            s.Step();
        } catch (const Statement::ConstraintViolation&) {
            return false;
        }
        return true;
    }

    std::optional<Account> FindAccountById(const std::string& uid) override {
        return FindAccount("WHERE uid = ?", uid);
    }
    std::optional<Account> FindAccountByEmail(const std::string& email) override {
        return FindAccount("WHERE email = ?", email);
    }
    std::optional<Account> FindAccountByGoogleSub(const std::string& sub) override {
        return FindAccount("WHERE google_sub = ?", sub);
    }

    bool UpdateProfile(const std::string& uid, const std::optional<std::string>& displayName,
                       const std::optional<std::string>& photoUrl) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "UPDATE accounts SET display_name = COALESCE(?, display_name), "
                         "photo_url = COALESCE(?, photo_url) WHERE uid = ?");
        // NULL makes COALESCE keep the stored value; an empty string is a real value and replaces
        // it.
        if (displayName)
            s.Bind(1, *displayName);
        else
            s.BindNull(1);
        if (photoUrl)
            s.Bind(2, *photoUrl);
        else
            s.BindNull(2);
        s.Bind(3, uid);
        s.Step();
        // Counts the rows of the latest change on the connection, so it has to be read under the
        // same lock as the UPDATE. Matched rows count even if their values stay the same, so false
        // means an unknown uid.
        return sqlite3_changes(db_) > 0;
    }

    void TouchLogin(const std::string& uid, int64_t atMs) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "UPDATE accounts SET last_login_at = ? WHERE uid = ?");
        s.Bind(1, atMs).Bind(2, uid);
        s.Step();
    }

    void AddRefreshToken(const std::string& tokenHash, const std::string& uid,
                         int64_t expiresAtMs) override {
        std::lock_guard lock(mutex_);
        // A hash already stored is replaced with the new owner and expiry.
        Statement s(db_, "INSERT OR REPLACE INTO refresh_tokens (token_hash, uid, expires_at) "
                         "VALUES (?, ?, ?)");
        s.Bind(1, tokenHash).Bind(2, uid).Bind(3, expiresAtMs);
        s.Step();
    }

    std::optional<std::string> FindRefreshToken(const std::string& tokenHash,
                                                int64_t nowMs) override {
        std::lock_guard lock(mutex_);
        // The expiry instant itself counts as expired: a token with expires_at 1000 is found at
        // 999 and not at 1000, when DeleteExpiredRefreshTokens may remove it.
        Statement s(db_, "SELECT uid FROM refresh_tokens WHERE token_hash = ? AND expires_at > ?");
        s.Bind(1, tokenHash).Bind(2, nowMs);
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }

    void DeleteExpiredRefreshTokens(int64_t nowMs) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "DELETE FROM refresh_tokens WHERE expires_at <= ?");
        s.Bind(1, nowMs);
        s.Step();
    }

    nlohmann::json ReadNode(const NodeKey& node) override {
        std::lock_guard lock(mutex_);
        return ReadNodeLocked(node);
    }

    // Writers that arrive while a transaction commits queue up, and the next of them commits
    // the whole queue in one transaction: a commit costs one flush to disk, and the queued
    // writers share it. Each writer's patch runs in a savepoint of its own, so a refused or
    // failed patch leaves the others of its batch standing; nobody returns before the commit.
    std::string PatchNodes(const std::vector<NodePatch>& patches,
                           const NodeValidator& validate) override {
        // Lives on this writer's stack while queue_ and the leader hold its address, so the
        // function must not leave before done is set.
        PendingPatch mine{&patches, &validate, {}, {}, false};
        std::unique_lock queue(queueMutex_);
        queue_.push_back(&mine);
        while (!mine.done) {
            // One leader at a time. The loop checks again after each wakeup, since another writer
            // may have taken the lead or this patch may be done already.
            if (leading_) {
                queueDone_.wait(queue);
                continue;
            }
            leading_ = true;
            std::vector<PendingPatch*> batch;
            // Takes all waiting patches, this writer's included: an entry leaves queue_ just when
            // a leader takes it, and leading_ stays true until that batch is done. Leading once is
            // therefore enough. If A commits alone while B and C arrive, B or C then leads both,
            // and three writers cost two commits.
            batch.swap(queue_);
            // The queue is open during the commit, which is what lets the next batch build up. It
            // also means that queueMutex_ and mutex_ are not held together.
            queue.unlock();
            CommitBatch(batch);
            queue.lock();
            leading_ = false;
            // Set under queueMutex_, which waiting writers need in order to wake, so none of them
            // returns and destroys its entry while this loop still touches it.
            for (PendingPatch* p : batch)
                p->done = true;
            queueDone_.notify_all();
        }
        // CommitBatch runs on the leader's thread, so a failure is carried over and thrown again
        // in the writer it belongs to.
        if (mine.error) std::rethrow_exception(mine.error);
        return mine.why;
    }

    std::vector<std::pair<std::string, nlohmann::json>>
    QueryByKills(const std::string& root, size_t limit, bool last) override {
        std::lock_guard lock(mutex_);
        // NULL sorts first in SQLite ascending order, as a missing child does in the query.
        Statement s(db_, last ? "SELECT key, body FROM nodes WHERE root = ? "
                                "ORDER BY kills DESC, key DESC LIMIT ?"
                              : "SELECT key, body FROM nodes WHERE root = ? "
                                "ORDER BY kills ASC, key ASC LIMIT ?");
        // Results ascend in both directions. For keys a and b with 5 kills each and a limit of 1,
        // LAST selects b, since equal counts are ordered by key; with a higher limit the
        // descending rows are turned round below.
        s.Bind(1, root).Bind(2, int64_t(limit));
        std::vector<std::pair<std::string, nlohmann::json>> rows;
        while (s.Step())
            rows.emplace_back(s.Text(0), nlohmann::json::parse(s.Text(1)));
        if (last) std::reverse(rows.begin(), rows.end());
        return rows;
    }

    std::vector<std::pair<std::string, nlohmann::json>> ReadRoot(const std::string& root,
                                                                 size_t limit) override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT key, body FROM nodes WHERE root = ? ORDER BY key LIMIT ?");
        s.Bind(1, root).Bind(2, int64_t(limit));
        std::vector<std::pair<std::string, nlohmann::json>> rows;
        while (s.Step())
            rows.emplace_back(s.Text(0), nlohmann::json::parse(s.Text(1)));
        return rows;
    }

    void AppendAnalytics(const AnalyticsBatch& batch) override {
        std::lock_guard lock(mutex_);
        // IMMEDIATE takes the write lock at once, so waiting for another connection happens here
        // and not halfway through the inserts. One transaction stores the whole batch or nothing,
        // with one flush.
        Exec("BEGIN IMMEDIATE");
        try {
            Statement s(db_, "INSERT INTO analytics_events (received_at, install_id, source, "
                             "uid, event) VALUES (?, ?, ?, ?, ?)");
            for (const auto& event : batch.events) {
                s.Reset();
                s.Bind(1, batch.receivedAtMs).Bind(2, batch.installId).Bind(3, batch.source);
                s.Bind(4, batch.uid).Bind(5, event);
                s.Step();
            }
            Exec("COMMIT");
        } catch (...) {
            // Called directly rather than through Exec, whose exception would replace the error
            // being handled.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    size_t CountAnalytics() override {
        std::lock_guard lock(mutex_);
        Statement s(db_, "SELECT COUNT(*) FROM analytics_events");
        // COUNT(*) yields one row even for an empty table, so the result of Step needs no check.
        s.Step();
        return size_t(s.Int(0));
    }

private:
    // Takes no lock: outside the constructor, callers must hold mutex_. The message is allocated
    // by SQLite, so it is copied and freed before the throw.
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("SQLite: " + why);
        }
    }

    // WHERE is spliced into the SQL, so it has to be a fixed clause with one placeholder; VALUE is
    // bound. Takes mutex_ itself, so it must not be called with the lock held.
    std::optional<Account> FindAccount(const std::string& where, const std::string& value) {
        std::lock_guard lock(mutex_);
        Statement s(db_, (kAccountColumns + where).c_str());
        s.Bind(1, value);
        if (!s.Step()) return std::nullopt;
        return ReadAccount(s);
    }

    // Expects mutex_ to be held, as std::mutex cannot be locked twice by one thread. Within
    // CommitBatch it sees the uncommitted writes of earlier patches in the batch.
    nlohmann::json ReadNodeLocked(const NodeKey& node) {
        Statement s(db_, "SELECT body FROM nodes WHERE root = ? AND key = ?");
        s.Bind(1, node.root).Bind(2, node.key);
        if (!s.Step()) return nullptr;
        return nlohmann::json::parse(s.Text(0));
    }

    // One writer's request and its outcome. After the commit, a reason in WHY means refused, ERROR
    // means failed, and neither means stored. The leader writes these fields and the owner reads
    // them once done is set.
    struct PendingPatch {
        const std::vector<NodePatch>* patches;
        const NodeValidator* validate;
        std::string why;
        std::exception_ptr error;
        bool done = false;
    };

    // Reports failures through the entries instead of throwing them, so that the leader gets to
    // clear leading_ and wake the others. VALIDATE runs in here with mutex_ held and would
    // deadlock if it called the store.
    void CommitBatch(const std::vector<PendingPatch*>& batch) {
        std::lock_guard lock(mutex_);
        try {
            // Takes the write lock before the first read. Otherwise another connection could write
            // between reading a node and changing it, and the change would then fail as busy.
            Exec("BEGIN IMMEDIATE");
            for (PendingPatch* p : batch) {
                Exec("SAVEPOINT patch");
                try {
                    p->why = ApplyLocked(*p->patches, *p->validate);
                } catch (...) {
                    p->error = std::current_exception();
                }
                // ROLLBACK TO undoes the patch but keeps the savepoint open, so RELEASE has to
                // follow in both cases.
                if (!p->why.empty() || p->error) Exec("ROLLBACK TO patch");
                Exec("RELEASE patch");
            }
            Exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            for (PendingPatch* p : batch) {
                // The whole batch was undone, so patches that had succeeded now fail too. Those
                // with a reason or an error of their own keep it. With A applied, B refused and a
                // failing COMMIT, A gets the commit's error and B its reason.
                if (p->why.empty() && !p->error) p->error = std::current_exception();
            }
        }
    }

    // Reads, changes, checks and writes every node of PATCHES inside the open transaction;
    // the reason of the first refusal, or an empty string.
    std::string ApplyLocked(const std::vector<NodePatch>& patches, const NodeValidator& validate) {
        std::vector<std::pair<NodeKey, nlohmann::json>> results;
        for (const auto& patch : patches) {
            auto seen = std::find_if(results.begin(), results.end(),
                                     [&](const auto& r) { return r.first == patch.node; });
            // A node patched twice in one call continues from its first result, which is copied
            // from results without reading and parsing the row again.
            nlohmann::json before =
                seen != results.end() ? seen->second : ReadNodeLocked(patch.node);
            nlohmann::json after = ApplyNodeChanges(std::move(before), patch);
            // Earlier patches of this call may already be written; returning a reason makes
            // CommitBatch roll them back with the savepoint.
            if (std::string why = validate(patch.node, after); !why.empty()) return why;
            WriteNodeLocked(patch.node, after);
            if (seen != results.end()) {
                // Moved just now because WriteNodeLocked above still needed the value.
                seen->second = std::move(after);
            } else {
                results.emplace_back(patch.node, std::move(after));
            }
        }
        return {};
    }

    void WriteNodeLocked(const NodeKey& node, const nlohmann::json& value) {
        // Null stands for an absent node, so its row is deleted; deleting a row that does not
        // exist is no error.
        if (value.is_null()) {
            Statement s(db_, "DELETE FROM nodes WHERE root = ? AND key = ?");
            s.Bind(1, node.root).Bind(2, node.key);
            s.Step();
            return;
        }
        Statement s(db_, "INSERT INTO nodes (root, key, body, kills) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT (root, key) DO UPDATE SET body = excluded.body, "
                         "kills = excluded.kills");
        s.Bind(1, node.root).Bind(2, node.key).Bind(3, value.dump());
        // The column repeats a value of the body for the index, so both are written together. NULL
        // replaces an old count when the new body has none.
        if (auto kills = KillsOf(value))
            s.Bind(4, *kills);
        else
            s.BindNull(4);
        s.Step();
    }

    std::mutex mutex_; // the connection
    sqlite3* db_ = nullptr;

    std::mutex queueMutex_; // the writers waiting for a commit
    std::condition_variable queueDone_;
    // Entries belong to the writers waiting in PatchNodes; this list holds just their addresses.
    std::vector<PendingPatch*> queue_;
    // True while a writer commits a batch; guarded by queueMutex_.
    bool leading_ = false;
};

} // namespace

std::unique_ptr<CloudStore> OpenSqliteStore(const std::string& path) {
    return std::make_unique<SqliteCloudStore>(path);
}

} // namespace cloud
