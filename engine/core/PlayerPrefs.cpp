#include "engine/core/PlayerPrefs.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SqliteStore.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <sqlite3.h>

namespace engine {
namespace {

// The stored type of a key. The numbers are part of the file format.
enum class PrefType : int { Int = 0, Float = 1, String = 2 };

// The value column has no declared type, so each value keeps the storage class it was written
// with. A float NaN is stored as NULL, which is what SQLite makes of a bound NaN anyway.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS prefs ("
                                " key TEXT PRIMARY KEY NOT NULL,"
                                " type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
                                " value"
                                ") WITHOUT ROWID";

enum Statement : size_t { kSelect, kUpsert, kDelete, kDeleteAll };

struct PrefsState {
    std::mutex mutex;
    std::string folder;            // empty: Application::persistentDataPath()
    bool reportedNotSaved = false; // the in-memory fallback is reported once per store path
    SqliteStore store{"Player preferences",
                      kSchema,
                      {"SELECT type, value FROM prefs WHERE key = ?1",
                       "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
                       " ON CONFLICT (key) DO UPDATE SET type = excluded.type,"
                       " value = excluded.value",
                       "DELETE FROM prefs WHERE key = ?1", "DELETE FROM prefs"}};
};

PrefsState& State() {
    static PrefsState* state = new PrefsState(); // outlives every other static that might save
    return *state;
}

std::string PathLocked(PrefsState& s) {
    std::string folder = s.folder.empty() ? Application::persistentDataPath() : s.folder;
    return folder + "/" + PlayerPrefs::kFileName;
}

// Points the store at its file before it opens, so a changed data folder is picked up.
void PrepareLocked(PrefsState& s) {
    if (!s.store.IsOpen()) s.store.SetPath(PathLocked(s));
}

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", int(text.size()),
                      SQLITE_TRANSIENT);
}

// A stored value as read back, before the caller checks its type.
struct StoredValue {
    PrefType type = PrefType::Int;
    sqlite3_int64 integer = 0;
    double real = 0;
    bool null = false;
    std::string text;
};

std::optional<StoredValue> ReadLocked(PrefsState& s, std::string_view key) {
    PrepareLocked(s);
    std::optional<StoredValue> found;
    int rc = s.store.Run([&] {
        found.reset();
        sqlite3_stmt* stmt = s.store.Statement(kSelect);
        BindText(stmt, 1, key);
        int step = sqlite3_step(stmt);
        if (step != SQLITE_ROW) return step;
        StoredValue v;
        v.type = PrefType(sqlite3_column_int(stmt, 0));
        switch (sqlite3_column_type(stmt, 1)) {
        case SQLITE_INTEGER:
            v.integer = sqlite3_column_int64(stmt, 1);
            v.real = double(v.integer);
            break;
        case SQLITE_FLOAT:
            v.real = sqlite3_column_double(stmt, 1);
            break;
        case SQLITE_NULL:
            v.null = true;
            break;
        default: {
            auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
            v.text.assign(bytes ? bytes : "", size_t(sqlite3_column_bytes(stmt, 1)));
        }
        }
        found = std::move(v);
        step = sqlite3_step(stmt); // the key is unique: this ends the statement
        sqlite3_reset(stmt);
        return step == SQLITE_DONE ? SQLITE_ROW : step;
    });
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        Debug::LogError("Cannot read player preference \"" + std::string(key) + "\" from " +
                        s.store.path() + ": " + s.store.LastError(rc));
        return std::nullopt;
    }
    return found;
}

// Runs one write statement, which commits on its own. WHAT names the change for the log line.
template <class Bind>
bool WriteLocked(PrefsState& s, size_t statement, std::string_view what, Bind&& bind) {
    PrepareLocked(s);
    int rc = s.store.Run([&] {
        sqlite3_stmt* stmt = s.store.Statement(statement);
        bind(stmt);
        int step = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return step;
    });
    if (rc != SQLITE_DONE) {
        Debug::LogError("Cannot " + std::string(what) + " in " + s.store.path() + ": " +
                        s.store.LastError(rc));
        return false;
    }
    // The value is kept for this run, but it is not saved, and the caller is told so.
    if (s.store.InMemory()) {
        if (!s.reportedNotSaved) {
            s.reportedNotSaved = true;
            Debug::LogError("Player preferences are not saved: " + s.store.path() +
                            " cannot be opened, so changes last until the game ends");
        }
        return false;
    }
    return true;
}

template <class BindValue>
bool SetLocked(std::string_view key, PrefType type, BindValue&& bindValue) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::string what = "save player preference \"" + std::string(key) + "\"";
    return WriteLocked(s, kUpsert, what, [&](sqlite3_stmt* stmt) {
        BindText(stmt, 1, key);
        sqlite3_bind_int(stmt, 2, int(type));
        bindValue(stmt, 3);
    });
}

} // namespace

bool PlayerPrefs::SetInt(std::string_view key, int value) {
    return SetLocked(key, PrefType::Int,
                     [&](sqlite3_stmt* stmt, int i) { sqlite3_bind_int(stmt, i, value); });
}

bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    return SetLocked(key, PrefType::Float, [&](sqlite3_stmt* stmt, int i) {
        if (std::isnan(value)) {
            sqlite3_bind_null(stmt, i);
        } else {
            sqlite3_bind_double(stmt, i, double(value));
        }
    });
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return SetLocked(key, PrefType::String,
                     [&](sqlite3_stmt* stmt, int i) { BindText(stmt, i, value); });
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto v = ReadLocked(s, key);
    if (!v || v->type != PrefType::Int || v->null) return defaultValue;
    if (v->integer < std::numeric_limits<int>::min() ||
        v->integer > std::numeric_limits<int>::max())
        return defaultValue;
    return int(v->integer);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto v = ReadLocked(s, key);
    if (!v || v->type != PrefType::Float) return defaultValue;
    if (v->null) return std::numeric_limits<float>::quiet_NaN();
    return float(v->real);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto v = ReadLocked(s, key);
    if (!v || v->type != PrefType::String || v->null) return std::string(defaultValue);
    return v->text;
}

bool PlayerPrefs::HasKey(std::string_view key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return ReadLocked(s, key).has_value();
}

bool PlayerPrefs::DeleteKey(std::string_view key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::string what = "delete player preference \"" + std::string(key) + "\"";
    return WriteLocked(s, kDelete, what, [&](sqlite3_stmt* stmt) { BindText(stmt, 1, key); });
}

bool PlayerPrefs::DeleteAll() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return WriteLocked(s, kDeleteAll, "delete all player preferences", [](sqlite3_stmt*) {});
}

void PlayerPrefs::Save() {}

void PlayerPrefs::SetFolder(const std::string& dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.store.Close();
    s.folder = dir;
    s.reportedNotSaved = false;
}

std::string PlayerPrefs::FilePath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return s.store.IsOpen() ? s.store.path() : PathLocked(s);
}

void PlayerPrefs::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.store.Close();
    s.reportedNotSaved = false;
}

} // namespace engine
