#include "engine/core/SqliteStore.h"

#include "engine/core/Debug.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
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

} // namespace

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
        if (rc != SQLITE_DONE) return false;
    }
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
    if ((rc = RunToEnd(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc, IsDamage(rc));
    if ((rc = RunToEnd(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc, IsDamage(rc));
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
