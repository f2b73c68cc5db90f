#include "engine/core/SqliteStore.h"

#include "engine/core/Debug.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace engine {
namespace {

constexpr const char* kMemory = ":memory:";
constexpr int kBusyTimeoutMs = 2000;

bool Exists(const std::string& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0;
}

// Runs one statement to its end; the first row's first column goes to *firstRow when asked.
int RunToEnd(sqlite3* db, const char* sql, std::string* firstRow = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstRow) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            *firstRow = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// How long the checkpoint thread lets writes gather before it syncs them: short enough that a
// power cut loses little, long enough that a burst of saves costs one sync.
constexpr auto kCheckpointDelay = std::chrono::milliseconds(200);

} // namespace

// Moves the write-ahead log into the main file on its own thread and connection, so that the
// disk syncs never run on the thread that writes. A passive checkpoint never blocks a writer
// and never waits for one.
class SqliteStore::Checkpointer {
public:
    explicit Checkpointer(std::string file) : file_(std::move(file)) {
        thread_ = std::thread([this] { Loop(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Notify() {
        {
            std::lock_guard lock(mutex_);
            ++requested_;
        }
        wake_.notify_all();
    }

    // Waits for a checkpoint that began after this call.
    bool Flush() {
        std::unique_lock lock(mutex_);
        const uint64_t target = ++requested_;
        wake_.notify_all();
        wake_.wait(lock, [&] { return stop_ || finished_ >= target; });
        return !stop_ && lastOk_;
    }

private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || requested_ > finished_; });
            if (stop_) break;
            wake_.wait_for(lock, kCheckpointDelay, [&] { return stop_; });
            if (stop_) break;
            const uint64_t covering = requested_;
            lock.unlock();
            const Outcome outcome = RunCheckpoint();
            lock.lock();
            // A reader in the middle of the log leaves part of it behind: try again after the
            // next delay. A connection that cannot open is given up on for these writes.
            if (outcome == Outcome::Partial) continue;
            finished_ = covering;
            lastOk_ = outcome == Outcome::Complete;
            wake_.notify_all();
        }
        if (db_) sqlite3_close(db_);
    }

    enum class Outcome { Complete, Partial, Failed };

    Outcome RunCheckpoint() {
        if (!db_) {
            if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                if (db_) sqlite3_close(db_);
                db_ = nullptr;
                return Outcome::Failed;
            }
            sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        }
        // A connection finds out that the file is in WAL mode only once it has read it; before
        // that a checkpoint does nothing at all.
        if (RunToEnd(db_, "PRAGMA schema_version") != SQLITE_OK) return Outcome::Failed;
        int logFrames = -1, checkpointed = -1;
        int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames,
                                           &checkpointed);
        if (rc != SQLITE_OK) return rc == SQLITE_BUSY ? Outcome::Partial : Outcome::Failed;
        return checkpointed == logFrames ? Outcome::Complete : Outcome::Partial;
    }

    std::string file_;
    sqlite3* db_ = nullptr; // this thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    uint64_t requested_ = 0; // writes (and flushes) asked for so far
    uint64_t finished_ = 0;  // requests covered by the last finished checkpoint
    bool lastOk_ = true;
    std::thread thread_;
};

std::string AsideFileName(const std::string& file, const std::string& tag) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = file + "." + tag + "-" + stamp;
    std::string name = base;
    for (int n = 2; Exists(name) || Exists(name + "-wal"); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

SqliteStore::SqliteStore(std::string what, std::string schema, std::vector<std::string> statements)
    : what_(std::move(what)), schema_(std::move(schema)), sql_(std::move(statements)) {}

SqliteStore::~SqliteStore() {
    Close();
}

void SqliteStore::SetPath(std::string path) {
    Close();
    path_ = std::move(path);
}

void SqliteStore::Close() {
    // Before the connection: the last connection to close checkpoints the log itself.
    checkpointer_.reset();
    for (sqlite3_stmt* stmt : statements_)
        sqlite3_finalize(stmt);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool SqliteStore::EnsureOpen() {
    return db_ || Open();
}

sqlite3_stmt* SqliteStore::Statement(size_t index) {
    sqlite3_stmt* stmt = statements_.at(index);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return stmt;
}

void SqliteStore::AfterStep() {
    if (!db_ || !checkpointer_) return;
    int64_t changes = sqlite3_total_changes64(db_);
    if (changes == changes_) return;
    changes_ = changes;
    checkpointer_->Notify();
}

bool SqliteStore::Checkpoint() {
    return checkpointer_ && checkpointer_->Flush();
}

bool SqliteStore::Execute(const std::string& sql, std::string* firstRow) {
    if (!EnsureOpen()) return false;
    const char* next = sql.c_str();
    bool first = true;
    while (*next) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, next, -1, &stmt, &next) != SQLITE_OK) return false;
        if (!stmt) continue; // white space or a comment
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (first && firstRow) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                *firstRow = text ? reinterpret_cast<const char*>(text) : "";
            }
            first = false;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            AfterStep();
            return false;
        }
    }
    AfterStep();
    return true;
}

std::string SqliteStore::LastError(int rc) const {
    if (db_ && sqlite3_errcode(db_) != SQLITE_OK) return sqlite3_errmsg(db_);
    return sqlite3_errstr(rc);
}

bool SqliteStore::IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int SqliteStore::CantOpenCode() {
    return SQLITE_CANTOPEN;
}

std::string SqliteStore::TryOpen(const std::string& file, bool* damaged) {
    *damaged = false;
    struct stat st {};
    bool exists = file != kMemory && ::stat(file.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        *damaged = true;
        return "not a regular file";
    }
    // The store holds the player's data: nobody else reads it. SQLite gives its journal and
    // write-ahead files the mode of the main file.
    if (file != kMemory) {
        if (!exists) {
            int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
        } else if ((st.st_mode & 077) != 0) {
            ::chmod(file.c_str(), st.st_mode & 0700);
        }
    }
    int rc =
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code, bool fileAtFault) {
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        *damaged = fileAtFault;
        Close();
        return why.empty() ? std::string("unknown error") : why;
    };
    if (rc != SQLITE_OK) return fail(rc, exists && rc == SQLITE_CANTOPEN);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    // Checks first, while nothing has been written, so a file found damaged is set aside exactly
    // as it was. The first read fails on a file that is no database at all.
    std::string check;
    if ((rc = RunToEnd(db_, "PRAGMA quick_check", &check)) != SQLITE_OK)
        return fail(rc, IsDamage(rc));
    if (check != "ok") {
        Close();
        *damaged = true;
        return "integrity check failed: " + check;
    }
    if ((rc = sqlite3_exec(db_, schema_.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, IsDamage(rc));
    for (const std::string& sql : sql_) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            // A database of some other layout under our file name.
            std::string why = std::string("unexpected layout: ") + sqlite3_errmsg(db_);
            Close();
            *damaged = true;
            return why;
        }
        statements_.push_back(stmt);
    }
    std::string mode;
    if ((rc = RunToEnd(db_, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
        return fail(rc, IsDamage(rc));
    // Without a write-ahead log (a file system that cannot share memory, or the store in
    // memory), a rollback journal needs every commit synced to stay whole.
    const bool wal = mode == "wal";
    if ((rc = RunToEnd(db_, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL")) !=
        SQLITE_OK)
        return fail(rc, IsDamage(rc));
    if (wal) {
        if ((rc = RunToEnd(db_, "PRAGMA wal_autocheckpoint=0")) != SQLITE_OK)
            return fail(rc, IsDamage(rc));
        changes_ = sqlite3_total_changes64(db_);
        checkpointer_ = std::make_unique<Checkpointer>(file);
    }
    return {};
}

bool SqliteStore::Open() {
    inMemory_ = false;
    bool damaged = false;
    std::string why = TryOpen(path_, &damaged);
    if (why.empty()) return true;
    if (damaged) {
        SetAside(why);
        why = TryOpen(path_, &damaged);
        if (why.empty()) return true;
    }
    inMemory_ = true;
    Debug::LogError(what_ + " file " + path_ + " cannot be opened (" + why +
                    "); changes are kept in memory only until the next start");
    why = TryOpen(kMemory, &damaged);
    if (why.empty()) return true;
    Debug::LogError(what_ + ": cannot open even a store in memory (" + why + ")");
    return false;
}

void SqliteStore::Recover(const std::string& reason) {
    Close();
    SetAside(reason);
}

void SqliteStore::SetAside(const std::string& reason) {
    std::string aside = AsideFileName(path_, "corrupt");
    if (std::rename(path_.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
        Debug::LogError(what_ + " file " + path_ + " is damaged (" + reason +
                        ") and cannot be moved aside: " + std::strerror(errno));
        return;
    }
    // The write-ahead log belongs to the damaged file: left in place it would be replayed into
    // the fresh one. The shared-memory index is rebuilt from the log, so it can go.
    for (const char* suffix : {"-wal", "-journal"}) {
        std::string from = path_ + suffix;
        if (Exists(from)) std::rename(from.c_str(), (aside + suffix).c_str());
    }
    ::unlink((path_ + "-shm").c_str());
    Debug::LogError(what_ + " file " + path_ + " is damaged (" + reason + "); kept it as " + aside +
                    " and started a fresh store");
}

} // namespace engine
