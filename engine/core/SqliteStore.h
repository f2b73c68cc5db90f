#pragma once
// One SQLite file holding a small durable store (player preferences, credentials). Internal to
// engine/core: the stores' own headers do not expose it.
//
// Every statement runs in autocommit mode, so one statement is one transaction. The file is in
// WAL mode with synchronous=NORMAL: a statement that returned is in the write-ahead log, which
// a killed or crashed process never loses, and the calling thread waits for no disk sync. The
// syncs happen in the checkpoints, which a thread of the store runs shortly after writes (the
// connection's own automatic checkpoints are off), so a power cut can take back at most the
// last moment's writes and never tears the file. A file that
// turns out damaged (not a database, failing its check, not holding the expected tables) is
// renamed aside with a ".corrupt-<time>" suffix and a fresh store takes its place.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// A free name for keeping a damaged FILE aside: "<file>.<tag>-20240131-235959" (UTC), with "-2",
// "-3"... added when that name is taken.
std::string AsideFileName(const std::string& file, const std::string& tag);

class SqliteStore {
public:
    // WHAT names the store in log lines ("Player preferences"). SCHEMA runs on every open
    // (CREATE ... IF NOT EXISTS). STATEMENTS are prepared on open and handed out by index.
    SqliteStore(std::string what, std::string schema, std::vector<std::string> statements);
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Closes the store; the next use opens PATH.
    void SetPath(std::string path);
    const std::string& path() const { return path_; }
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    // True when the file could not be opened and the store runs in memory: writes succeed but
    // are gone at the next start.
    bool InMemory() const { return db_ != nullptr && inMemory_; }

    // Opens the store when it is closed. False only when not even a store in memory could open.
    bool EnsureOpen();
    // The prepared statement at INDEX, reset and with its bindings cleared. The store must be open.
    sqlite3_stmt* Statement(size_t index);

    // Runs STEP (which binds and steps statements and returns the last SQLite result code). When
    // the result says the file is damaged, the file is set aside, a fresh store is opened and STEP
    // runs once more. Returns STEP's result, or SQLITE_CANTOPEN when no store could be opened.
    template <class Step> int Run(Step&& step) {
        if (!EnsureOpen()) return CantOpenCode();
        int rc = step();
        if (!IsDamage(rc)) {
            AfterStep();
            return rc;
        }
        Recover(LastError(rc));
        if (!EnsureOpen()) return CantOpenCode();
        rc = step();
        AfterStep();
        return rc;
    }

    // Runs SQL (one or more statements) on the open store; the first column of the first row goes
    // to *firstRow when asked. For maintenance and checks, not for anything built from input.
    bool Execute(const std::string& sql, std::string* firstRow = nullptr);

    // The connection's message for a failed result RC, for log lines.
    std::string LastError(int rc) const;

    static bool IsDamage(int rc);

    // Waits until every write so far has been checkpointed into the main file and synced; for
    // tests and shutdown paths. False when the store is closed, in memory or not in WAL mode.
    bool Checkpoint();

private:
    class Checkpointer;

    static int CantOpenCode();
    // Tells the checkpoint thread when the last step changed the file.
    void AfterStep();
    // Opens path_; on damage sets it aside and tries once more; last resort is ":memory:".
    bool Open();
    // Opens and checks one file (created readable by the owner only); returns an empty string on
    // success, else why it failed, with *damaged telling whether the file itself is at fault.
    std::string TryOpen(const std::string& file, bool* damaged);
    void Recover(const std::string& reason);
    void SetAside(const std::string& reason);

    std::string what_;
    std::string schema_;
    std::vector<std::string> sql_;
    std::string path_;
    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
    std::vector<sqlite3_stmt*> statements_;
    int64_t changes_ = 0; // the connection's change count after the last step
    std::unique_ptr<Checkpointer> checkpointer_;
};

} // namespace engine
