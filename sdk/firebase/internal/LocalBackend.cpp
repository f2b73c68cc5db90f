/*
 * Provides accounts, sign-in tokens, a JSON tree and change notices out of one SQLite file. A
 * sign-in stores a hashed refresh token and returns a session token signed with a key kept in the
 * same file; database calls take the user id from that token and check access before they touch
 * the tree. The tree is stored as one JSON text per record, a record being the first two segments
 * of a path. A patch commits its records together and then calls the listeners whose paths it
 * touches, while a watcher thread polls for commits made through other connections.
 */
#include "sdk/firebase/internal/LocalBackend.h"

#include <sodium.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/firebase/internal/DatabasePaths.h"
#include "sdk/firebase/internal/Jwt.h"
#include "sdk/firebase/internal/SdkThreads.h"

namespace firebase::internal {
namespace {

using nlohmann::json;

// A value at rooms/r1/name lies in the nodes row with parent "rooms" and key "r1", as member
// "name" of its JSON. IF NOT EXISTS leaves an older table as it is, so a new column also needs a
// step like the one in ExpireRefreshTokens.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts(
    uid TEXT PRIMARY KEY, email TEXT UNIQUE, password_hash TEXT, display_name TEXT NOT NULL DEFAULT '',
    photo_url TEXT NOT NULL DEFAULT '', provider TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS refresh_tokens(token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL,
    expires INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS nodes(parent TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,
    PRIMARY KEY(parent, key));
CREATE TABLE IF NOT EXISTS signing_keys(name TEXT PRIMARY KEY, value BLOB NOT NULL);
)";

constexpr int64_t kTokenSeconds = 3600;
// In seconds: 60 days are 5,184,000.
constexpr int64_t kRefreshTokenSeconds = 60 * 24 * 3600;
// Measured on the JSON text of one nodes row after a patch is merged in, not on the patch itself.
constexpr size_t kMaxRecordBytes = 64 * 1024;
constexpr const char* kProject = "tuoluo-local";
constexpr const char* kGoogleIssuer = "https://accounts.google.com";

[[noreturn]] void Fail(int status, const std::string& name) {
    throw BackendFailure(status, name);
}

// Gives 64 lowercase hex digits; the buffer has one more place for the terminating zero.
std::string Sha256Hex(const std::string& text) {
    unsigned char out[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[sizeof out * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

bool LooksLikeEmail(const std::string& email) {
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    size_t dot = email.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= email.size()) return false;
    // Refuses spaces and control characters. As the bytes are unsigned, those above 0x7f, as in
    // UTF-8 text, pass.
    for (unsigned char c : email)
        if (c <= ' ' || c == 0x7f) return false;
    return email.size() <= 254;
}

// One prepared statement, finalized when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // When preparing fails SQLite leaves stmt_ null, so nothing is left to finalize although
        // the destructor will not run after the throw.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("local cloud store: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // Places count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes at once, so temporaries
    // such as the result of Sha256Hex may be bound.
    Statement& Bind(int i, const std::string& text) {
        sqlite3_bind_text(stmt_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, int64_t value) {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    Statement& BindBlob(int i, const std::string& bytes) {
        sqlite3_bind_blob(stmt_, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // True means a row is ready to read, false that the statement is done. A write takes effect in
    // this call, so a chain of Binds does nothing until Step ends it.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("local cloud store: ") +
                                 sqlite3_errmsg(sqlite3_db_handle(stmt_)));
    }
    // Steps a statement that may break a UNIQUE constraint; false when it did.
    bool StepUnique() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        // Any broken constraint gives this code, so a repeated uid returns false just as a
        // repeated e-mail does.
        if (rc == SQLITE_CONSTRAINT) return false;
        throw std::runtime_error(std::string("local cloud store: ") +
                                 sqlite3_errmsg(sqlite3_db_handle(stmt_)));
    }
    // A NULL column becomes an empty string. The length comes from SQLite, so zero bytes inside
    // the value survive.
    std::string Text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    std::string Blob(int col) const {
        auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(stmt_, col))) : std::string();
    }
    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// An empty email or passwordHash stands for NULL in the table: Insert leaves those places unbound
// and Text turns them back into "".
struct Account {
    std::string uid, email, passwordHash, displayName, photoUrl, provider;
};

class LocalBackend;

// One subscription. The callback carries no data; it only tells that something at, above or below
// the path may have changed.
struct Listener {
    uint64_t id;
    std::vector<std::string> path;
    std::function<void()> onChange;
};

// The caller's hold on a subscription: destroying it unsubscribes. It shares ownership of the
// backend, so the store and its watcher live at least as long as any stream. A callback already
// copied out for calling can still run after the stream is gone.
class LocalStream : public ChangeStream {
public:
    LocalStream(std::shared_ptr<LocalBackend> backend, uint64_t id)
        : backend_(std::move(backend)), id_(id) {}
    ~LocalStream() override;

private:
    std::shared_ptr<LocalBackend> backend_;
    uint64_t id_;
};

// True when one path is equal to, above or below the other: rooms overlaps rooms/r1/name, but
// rooms/r1 does not overlap rooms/r2. The empty path, the root, overlaps every path.
bool Overlaps(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Three locks split the state: mutex_ for the connection, listenMutex_ for the subscriptions,
// watchMutex_ for the stop flag. They are not recursive. Insert, FindByEmail, FindByUid, Answer
// and ReadDoc expect the caller to hold mutex_, while Key, Read, ReadLastChildren and DataVersion
// take it themselves and would deadlock if called with it held.
class LocalBackend : public CloudBackend, public std::enable_shared_from_this<LocalBackend> {
public:
    LocalBackend(const std::string& folder, std::string webClientId)
        : webClientId_(std::move(webClientId)) {
        // Password hashing and Sha256Hex call libsodium directly, without the start-up check that
        // the token functions make.
        if (sodium_init() < 0) throw std::runtime_error("libsodium failed to start");
        std::error_code ec;
        // An error here is not reported on its own; if the folder is missing, opening the file
        // fails next and carries the message.
        std::filesystem::create_directories(folder, ec);
        path_ = (std::filesystem::path(folder) / "cloud.db").string();
        if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            // SQLite usually hands back a connection even when opening fails. The message must be
            // copied out of it before it is closed, and it is closed here because the destructor
            // does not run after a throwing constructor.
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("cannot open " + path_ + ": " + why);
        }
        // A lock held by another process is waited for up to 5 seconds before a statement fails as
        // busy.
        sqlite3_busy_timeout(db_, 5000);
        // WAL lets readers go on while another connection writes; FULL syncs the log at every
        // commit, so a committed patch survives a power cut.
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        Exec(kSchema);
        ExpireRefreshTokens();
        // Separate keys keep the two kinds of token apart: an identity token does not verify as a
        // session token, nor the other way round. Both keys are stored, so tokens stay valid after
        // a restart.
        sessionKey_ = Key("session");
        identityKey_ = Key("identity");
    }
    ~LocalBackend() override {
        // The watcher reads through this connection: it ends before the connection closes.
        {
            // Setting the flag under the watcher's mutex keeps it from falling between the
            // watcher's test of the flag and its going to sleep, where the wake-up would be lost.
            std::lock_guard lock(watchMutex_);
            stopWatching_ = true;
        }
        watchWake_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        sqlite3_close_v2(db_);
    }
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    // --- accounts ---

    json SignUp(const std::string& email, const std::string& password) override {
        // Neither e-mail nor password means an anonymous account; with just one of them given, the
        // checks below name the missing one.
        if (email.empty() && password.empty()) return SignInAnonymously();
        if (email.empty()) Fail(400, "MISSING_EMAIL");
        if (!LooksLikeEmail(email)) Fail(400, "INVALID_EMAIL");
        if (password.empty()) Fail(400, "MISSING_PASSWORD");
        // Counts bytes, not characters, so a password in a non-Latin script may pass with fewer
        // than 6 letters.
        if (password.size() < 6)
            Fail(400, "WEAK_PASSWORD : Password should be at least 6 characters");
        // Argon2 is slow by design, so the hash is made before mutex_ is taken and other calls are
        // not held up.
        std::string hash = HashPassword(password);
        std::lock_guard lock(mutex_);
        Account account{RandomId(28), email, hash, "", "", "password"};
        // The UNIQUE constraint decides, not a lookup beforehand, so two processes signing up the
        // same address cannot both succeed.
        if (!Insert(account)) Fail(400, "EMAIL_EXISTS");
        return Answer(account, true);
    }

    json SignInWithPassword(const std::string& email, const std::string& password) override {
        if (email.empty()) Fail(400, "MISSING_EMAIL");
        if (!LooksLikeEmail(email)) Fail(400, "INVALID_EMAIL");
        if (password.empty()) Fail(400, "MISSING_PASSWORD");
        // The account is copied out under a short lock so that the slow password check runs
        // without it; the lock is taken again for storing the refresh token.
        std::optional<Account> account;
        {
            std::lock_guard lock(mutex_);
            account = FindByEmail(email);
        }
        // An account made through an identity token has no password hash and is answered as if the
        // address were unknown.
        if (!account || account->passwordHash.empty()) Fail(400, "EMAIL_NOT_FOUND");
        if (crypto_pwhash_str_verify(account->passwordHash.c_str(), password.data(),
                                     password.size()) != 0)
            Fail(400, "INVALID_PASSWORD");
        std::lock_guard lock(mutex_);
        return Answer(*account, false);
    }

    json SignInAnonymously() override {
        std::lock_guard lock(mutex_);
        Account account{RandomId(28), "", "", "", "", "anonymous"};
        Insert(account);
        return Answer(account, true);
    }

    json SignInWithIdp(const std::string& googleIdToken) override {
        auto claims = VerifyJwt(googleIdToken, identityKey_);
        // A failed verification is tested first, as the later tests read the claims. Issuer and
        // audience must match and the expiry lie in the future; a missing "exp" counts as 0, so it
        // is expired. With no webClientId_ set, this sign-in refuses every token.
        if (!claims || claims->value("iss", "") != kGoogleIssuer || webClientId_.empty() ||
            claims->value("aud", "") != webClientId_ ||
            claims->value("exp", int64_t(0)) <= NowSeconds() ||
            !claims->value("email", json()).is_string())
            Fail(400, "INVALID_IDP_RESPONSE");
        std::string email = (*claims)["email"];
        std::string name = claims->value("name", "");
        std::lock_guard lock(mutex_);
        auto account = FindByEmail(email);
        bool isNew = !account;
        if (isNew) {
            account = Account{RandomId(28), email, "", name, "", "google.com"};
            // The lookup found nothing, but another process can add the address before this
            // insert; the constraint then refuses it.
            if (!Insert(*account)) Fail(400, "EMAIL_EXISTS");
        }
        json answer = Answer(*account, isNew);
        // A stored name wins over the token's. The token's name is saved just for a new account;
        // for an old one without a name it appears in this answer alone.
        answer["displayName"] = account->displayName.empty() ? name : account->displayName;
        return answer;
    }

    json UpdateProfile(const std::string& idToken, const std::string& displayName,
                       const std::string& photoUrl) override {
        std::string uid = UidOf(idToken);
        if (uid.empty()) Fail(400, "INVALID_ID_TOKEN");
        std::lock_guard lock(mutex_);
        auto account = FindByUid(uid);
        if (!account) Fail(400, "USER_NOT_FOUND");
        // An empty argument leaves the stored value as it is, so this call cannot clear a name or
        // photo.
        if (!displayName.empty()) account->displayName = displayName;
        if (!photoUrl.empty()) account->photoUrl = photoUrl;
        Statement(db_, "UPDATE accounts SET display_name=?, photo_url=? WHERE uid=?")
            .Bind(1, account->displayName)
            .Bind(2, account->photoUrl)
            .Bind(3, uid)
            .Step();
        return json{{"localId", uid},
                    {"email", account->email},
                    {"displayName", account->displayName},
                    {"photoUrl", account->photoUrl}};
    }

    json Refresh(const std::string& refreshToken) override {
        std::lock_guard lock(mutex_);
        // Just the token's hash is stored, so the lookup hashes what the caller sent. The expiry
        // is tested here too, because expired rows stay in the table until the store is next
        // opened.
        Statement find(db_, "SELECT uid FROM refresh_tokens WHERE token_hash=? AND expires>?");
        find.Bind(1, Sha256Hex(refreshToken)).Bind(2, NowSeconds());
        if (!find.Step()) Fail(400, "INVALID_REFRESH_TOKEN");
        auto account = FindByUid(find.Text(0));
        if (!account) Fail(400, "USER_NOT_FOUND");
        // The same refresh token goes back and its expiry is not moved, so 60 days after the
        // sign-in a new sign-in is needed.
        return json{{"id_token", IdToken(*account)},
                    {"refresh_token", refreshToken},
                    {"user_id", account->uid},
                    {"expires_in", std::to_string(kTokenSeconds)}};
    }

    // --- database ---

    json DatabaseGet(const std::string& idToken, const DatabaseQuery& query) override {
        auto path = SplitPath(query.path);
        std::string uid = UidOf(idToken);
        if (uid.empty()) Fail(401, "PERMISSION_DENIED");
        if (!CanRead(uid, path)) Fail(403, "PERMISSION_DENIED");
        // For a list of records SQLite can pick the last children itself. Deeper paths, the root
        // and unusual order keys are read whole and cut down in memory below.
        if (path.size() == 1 && query.limitToLast && IsPlainKey(query.orderBy))
            return ReadLastChildren(path[0], query.orderBy, *query.limitToLast);
        json value = Read(path);
        if (query.limitToLast) value = LimitToLast(value, query.orderBy, *query.limitToLast);
        return value;
    }

    // Checks every target first and writes afterwards, so a refused key leaves nothing half done.
    // A key of CHILDREN may itself be a path: with PATH "rooms", the key "r1/name" gives the
    // target rooms, r1, name, which changes one member of record rooms/r1 and keeps its others.
    void DatabasePatch(const std::string& idToken, const std::string& path,
                       const json& children) override {
        std::string uid = UidOf(idToken);
        if (uid.empty()) Fail(401, "PERMISSION_DENIED");
        if (!children.is_object()) Fail(400, "INVALID_DATA");
        auto base = SplitPath(path);
        std::vector<std::pair<std::vector<std::string>, json>> writes;
        for (auto it = children.begin(); it != children.end(); ++it) {
            auto target = base;
            for (auto& s : SplitPath(it.key()))
                target.push_back(s);
            for (auto& s : target)
                if (!IsValidKey(s)) Fail(400, "INVALID_DATA");
            // The writing below takes target[0] and target[1], so a target that passes CanWrite
            // must have at least two segments.
            if (!CanWrite(uid, target)) Fail(403, "PERMISSION_DENIED");
            writes.emplace_back(std::move(target), it.value());
        }
        {
            std::lock_guard lock(mutex_);
            // IMMEDIATE takes the write lock before the records are read, so no other process can
            // change them between the reading and the writing back.
            Exec("BEGIN IMMEDIATE");
            try {
                // Holds each touched record once, so several writes to one record build on each
                // other: r1/a and r1/b both change the same document, which is then stored once.
                std::map<std::pair<std::string, std::string>, json> docs;
                for (auto& [target, value] : writes) {
                    auto key = std::make_pair(target[0], target[1]);
                    auto found = docs.find(key);
                    if (found == docs.end())
                        found = docs.emplace(key, ReadDoc(target[0], target[1])).first;
                    SetValueAt(found->second, target, 2, value);
                }
                for (auto& [key, doc] : docs) {
                    // An empty record is not kept: writing null at a record's path, or emptying
                    // the record, deletes its row, and a missing row reads back as null.
                    if (doc.is_null() || (doc.is_object() && doc.empty())) {
                        Statement(db_, "DELETE FROM nodes WHERE parent=? AND key=?")
                            .Bind(1, key.first)
                            .Bind(2, key.second)
                            .Step();
                        continue;
                    }
                    std::string text = doc.dump();
                    // Fail throws into the catch below, so one oversized record also undoes the
                    // records already written in this transaction.
                    if (text.size() > kMaxRecordBytes) Fail(400, "INVALID_DATA");
                    Statement(db_, "INSERT OR REPLACE INTO nodes(parent, key, value) VALUES(?,?,?)")
                        .Bind(1, key.first)
                        .Bind(2, key.second)
                        .Bind(3, text)
                        .Step();
                }
                Exec("COMMIT");
            } catch (...) {
                Exec("ROLLBACK");
                throw;
            }
        }
        // Listeners are told after the commit and with mutex_ released, since a callback is likely
        // to read the database and would need that lock.
        std::vector<std::vector<std::string>> targets;
        for (auto& w : writes)
            targets.push_back(w.first);
        Notify(targets);
    }

    std::unique_ptr<ChangeStream> Listen(std::function<std::string()> idToken,
                                         const std::string& path, std::function<void()> onChange,
                                         std::function<void(const BackendFailure&)>) override {
        auto segments = SplitPath(path);
        // Token and access are checked once, at subscribing; the later calls of onChange do not
        // ask for the token again.
        std::string uid = UidOf(idToken());
        if (uid.empty()) Fail(401, "PERMISSION_DENIED");
        if (!CanRead(uid, segments)) Fail(403, "PERMISSION_DENIED");
        uint64_t id;
        {
            // The listener is in the list before the watcher starts, so the watcher's first notice
            // already reaches it.
            std::lock_guard lock(listenMutex_);
            id = ++nextListener_;
            listeners_.push_back({id, segments, std::move(onChange)});
        }
        StartWatcher();
        // shared_from_this needs the backend to be owned by a shared_ptr, which MakeLocalBackend
        // sees to.
        return std::make_unique<LocalStream>(shared_from_this(), id);
    }

    // Called by the stream's destructor. It waits for listenMutex_, so callbacks must not be run
    // while that lock is held.
    void StopListening(uint64_t id) {
        std::lock_guard lock(listenMutex_);
        std::erase_if(listeners_, [&](const Listener& l) { return l.id == id; });
    }

    // --- identity and analytics ---

    std::string IssueGoogleIdToken(const std::string& email, const std::string& displayName,
                                   const std::string& audience) override {
        if (!LooksLikeEmail(email)) Fail(400, "INVALID_EMAIL");
        int64_t now = NowSeconds();
        json claims{{"iss", kGoogleIssuer},
                    {"aud", audience},
                    {"sub", Sha256Hex("google:" + email).substr(0, 21)},
                    {"email", email},
                    {"email_verified", true},
                    {"name", displayName},
                    {"iat", now},
                    {"exp", now + kTokenSeconds}};
        // SignInWithIdp verifies with this same key, and accepts the token only if AUDIENCE equals
        // the backend's webClientId_.
        return SignJwt(claims, identityKey_);
    }

    json UploadAnalytics(const json&, const std::string&) override {
        // The local log is the store; nothing to send.
        return json{{"accepted", 0}};
    }

private:
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied first and then freed with
            // sqlite3_free.
            std::string why = error ? error : "unknown";
            sqlite3_free(error);
            throw std::runtime_error("local cloud store " + path_ + ": " + why);
        }
    }

    // Refresh tokens last 60 days; the expired ones go at every open, so the table does not
    // grow with every sign-in. A store made before tokens expired gets the column, and its
    // tokens their 60 days from now.
    void ExpireRefreshTokens() {
        bool hasExpiry = false;
        {
            // Column 1 of table_info is the column's name. The block ends the statement before the
            // table is altered.
            Statement columns(db_, "PRAGMA table_info(refresh_tokens)");
            while (columns.Step())
                if (columns.Text(1) == "expires") hasExpiry = true;
        }
        if (!hasExpiry)
            Exec("ALTER TABLE refresh_tokens ADD COLUMN expires INTEGER NOT NULL DEFAULT 0");
        // A 0 marks a token from before the column existed. These get their date before the DELETE
        // runs, which would otherwise remove them, 0 being earlier than now.
        Statement(db_, "UPDATE refresh_tokens SET expires=? WHERE expires=0")
            .Bind(1, NowSeconds() + kRefreshTokenSeconds)
            .Step();
        Statement(db_, "DELETE FROM refresh_tokens WHERE expires<=?").Bind(1, NowSeconds()).Step();
    }

    // Returns the stored key of that name, making it on first use. Changing or losing a stored key
    // makes the tokens signed with it fail to verify.
    std::string Key(const std::string& name) {
        std::lock_guard lock(mutex_);
        Statement find(db_, "SELECT value FROM signing_keys WHERE name=?");
        find.Bind(1, name);
        if (find.Step()) return find.Blob(0);
        std::string key = RandomKey();
        Statement(db_, "INSERT OR IGNORE INTO signing_keys(name, value) VALUES(?,?)")
            .Bind(1, name)
            .BindBlob(2, key)
            .Step();
        // Another process may have won the race: read back what is stored.
        Statement again(db_, "SELECT value FROM signing_keys WHERE name=?");
        again.Bind(1, name);
        again.Step();
        return again.Blob(0);
    }

    // The string holds the salt and the cost settings along with the hash, so verifying needs
    // nothing else, and hashing one password twice gives different strings.
    static std::string HashPassword(const std::string& password) {
        char hash[crypto_pwhash_STRBYTES];
        if (crypto_pwhash_str_alg(
                hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
            throw std::runtime_error("out of memory while hashing a password");
        return hash;
    }

    bool Insert(const Account& a) {
        Statement insert(db_, "INSERT INTO accounts(uid, email, password_hash, display_name, "
                              "photo_url, provider, created) VALUES(?,?,?,?,?,?,?)");
        insert.Bind(1, a.uid);
        // Accounts without an e-mail keep it NULL, which the UNIQUE constraint lets repeat.
        if (!a.email.empty()) insert.Bind(2, a.email);
        // A place left unbound is stored as NULL.
        if (!a.passwordHash.empty()) insert.Bind(3, a.passwordHash);
        insert.Bind(4, a.displayName).Bind(5, a.photoUrl).Bind(6, a.provider).Bind(7, NowSeconds());
        return insert.StepUnique();
    }

    // The places follow the column order of the two SELECTs below; a change in one must be made in
    // all three.
    std::optional<Account> Load(Statement& s) {
        if (!s.Step()) return std::nullopt;
        return Account{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5)};
    }
    std::optional<Account> FindByEmail(const std::string& email) {
        Statement s(db_, "SELECT uid, email, password_hash, display_name, photo_url, provider "
                         "FROM accounts WHERE email=?");
        s.Bind(1, email);
        return Load(s);
    }
    std::optional<Account> FindByUid(const std::string& uid) {
        Statement s(db_, "SELECT uid, email, password_hash, display_name, photo_url, provider "
                         "FROM accounts WHERE uid=?");
        s.Bind(1, uid);
        return Load(s);
    }

    std::string IdToken(const Account& a) {
        int64_t now = NowSeconds();
        // UidOf reads "user_id" back from these claims to identify the caller. An anonymous
        // account gets no "email" claim.
        json claims{{"iss", std::string("https://securetoken.google.com/") + kProject},
                    {"aud", kProject},
                    {"sub", a.uid},
                    {"user_id", a.uid},
                    {"iat", now},
                    {"exp", now + kTokenSeconds},
                    {"firebase", {{"sign_in_provider", a.provider}}}};
        if (!a.email.empty()) claims["email"] = a.email;
        return SignJwt(claims, sessionKey_);
    }

    // The answer of a sign-in; called with mutex_ held.
    json Answer(const Account& a, bool isNew) {
        // The plain token leaves only in this answer; the table gets its hash, from which it
        // cannot be recovered.
        std::string refresh = RandomId(48);
        Statement(db_, "INSERT INTO refresh_tokens(token_hash, uid, expires) VALUES(?,?,?)")
            .Bind(1, Sha256Hex(refresh))
            .Bind(2, a.uid)
            .Bind(3, NowSeconds() + kRefreshTokenSeconds)
            .Step();
        json answer{{"idToken", IdToken(a)}, {"refreshToken", refresh},
                    {"localId", a.uid},      {"expiresIn", std::to_string(kTokenSeconds)},
                    {"email", a.email},      {"displayName", a.displayName},
                    {"registered", !isNew}};
        if (!a.photoUrl.empty()) answer["photoUrl"] = a.photoUrl;
        return answer;
    }

    // The user id of a valid, unexpired session token; "" otherwise.
    std::string UidOf(const std::string& idToken) {
        if (idToken.empty()) return {};
        auto claims = VerifyJwt(idToken, sessionKey_);
        // A token without "exp" counts as expired at 0.
        if (!claims || claims->value("exp", int64_t(0)) <= NowSeconds()) return {};
        auto uid = claims->value("user_id", std::string());
        return uid;
    }

    // A missing row and a text that does not parse both give null.
    json ReadDoc(const std::string& parent, const std::string& key) {
        Statement s(db_, "SELECT value FROM nodes WHERE parent=? AND key=?");
        s.Bind(1, parent).Bind(2, key);
        if (!s.Step()) return nullptr;
        auto value = json::parse(s.Text(0), nullptr, false);
        return value.is_discarded() ? json(nullptr) : value;
    }

    json Read(const std::vector<std::string>& path) {
        std::lock_guard lock(mutex_);
        // From two segments on, a single row is read and followed from segment 2: a/b/c loads the
        // record a/b and returns its member c. One segment gathers that parent's records, and the
        // empty path gathers the whole tree as parent, then key.
        if (path.size() >= 2) return ValueAt(ReadDoc(path[0], path[1]), path, 2);
        json out = json::object();
        Statement s(db_, path.empty() ? "SELECT parent, key, value FROM nodes"
                                      : "SELECT parent, key, value FROM nodes WHERE parent=?");
        if (!path.empty()) s.Bind(1, path[0]);
        while (s.Step()) {
            auto value = json::parse(s.Text(2), nullptr, false);
            if (value.is_discarded()) continue;
            if (path.empty())
                out[s.Text(0)][s.Text(1)] = std::move(value);
            else
                out[s.Text(1)] = std::move(value);
        }
        // A place with no records reads as null, not as an empty object.
        return out.empty() ? json(nullptr) : out;
    }

    // The key is appended to "$." as a JSON path, where a dot or bracket would lead elsewhere.
    // Letters, digits, _ and - name one direct member.
    static bool IsPlainKey(const std::string& key) {
        if (key.empty() || key.size() > 128) return false;
        for (unsigned char c : key)
            if (!isalnum(c) && c != '_' && c != '-') return false;
        return true;
    }

    // The last LIMIT children of PARENT ordered by their member ORDERBY, chosen by SQLite in the
    // order OrderedChildKeys defines (absent or null, false, true, numbers, texts, objects;
    // ties by key), so that a large node is not read whole.
    json ReadLastChildren(const std::string& parent, const std::string& orderBy, uint32_t limit) {
        std::lock_guard lock(mutex_);
        // The descending order turns "last" into "first", which LIMIT can cut: for members 1, 5
        // and 9 and a limit of 2 it picks 9 and 5. Integers and reals share rank 3, so 2 and 2.5
        // compare as numbers. Types without a second sort value fall through to the key.
        Statement s(db_, R"(
            SELECT key, value FROM nodes WHERE parent = ?1
            ORDER BY CASE json_type(value, ?2)
                         WHEN 'false' THEN 1 WHEN 'true' THEN 2 WHEN 'integer' THEN 3
                         WHEN 'real' THEN 3 WHEN 'text' THEN 4 WHEN 'object' THEN 5
                         WHEN 'array' THEN 5 ELSE 0 END DESC,
                     CASE WHEN json_type(value, ?2) IN ('integer', 'real', 'text')
                          THEN json_extract(value, ?2) END DESC,
                     key DESC
            LIMIT ?3)");
        s.Bind(1, parent).Bind(2, "$." + orderBy).Bind(3, int64_t(limit));
        json out = json::object();
        while (s.Step()) {
            auto value = json::parse(s.Text(1), nullptr, false);
            // The JSON object keeps its members sorted by key, so the order of the rows is lost
            // and a caller who needs it must sort again.
            if (!value.is_discarded()) out[s.Text(0)] = std::move(value);
        }
        return out.empty() ? json(nullptr) : out;
    }

    // Copies the callbacks out under the lock and starts them after it is released, so a callback
    // may subscribe or unsubscribe without blocking on listenMutex_.
    void Notify(const std::vector<std::vector<std::string>>& targets) {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(listenMutex_);
            for (auto& l : listeners_)
                for (auto& t : targets)
                    if (Overlaps(l.path, t)) {
                        calls.push_back(l.onChange);
                        // One patch calls a listener at most once, however many of its targets
                        // overlap the path.
                        break;
                    }
        }
        for (auto& c : calls)
            RunOnSdkThread(c);
    }

    // Writes of other processes: the file's data version moves when another connection commits.
    void StartWatcher() {
        // The first Listen starts the thread; later ones find the flag set and return.
        if (watching_.exchange(true)) return;
        // The first version is read before Listen returns, so that no commit made after the
        // subscription can slip in before the watcher has looked.
        int64_t first = DataVersion();
        // The store owns its watcher and ends it when it goes, so no thread outlives the
        // connection it reads through.
        watcher_ = std::thread([this, first] {
            int64_t seen = first;
            std::unique_lock lock(watchMutex_);
            // wait_for returns the stop flag: false after 200 ms without a stop, which leads to
            // another look, and true when the destructor asks for the end.
            while (!watchWake_.wait_for(lock, std::chrono::milliseconds(200),
                                        [this] { return stopWatching_; })) {
                // The query may wait for mutex_, so watchMutex_ is let go meanwhile and the
                // destructor can set its flag at once.
                lock.unlock();
                int64_t now = DataVersion();
                if (now != seen) {
                    seen = now;
                    std::vector<std::function<void()>> calls;
                    {
                        std::lock_guard listening(listenMutex_);
                        // The version tells that something was committed, not where, so every
                        // listener is called, whatever its path.
                        for (auto& l : listeners_)
                            calls.push_back(l.onChange);
                    }
                    for (auto& c : calls)
                        RunOnSdkThread(c);
                }
                lock.lock();
            }
        });
    }
    // This connection's own commits leave the number unchanged, which is why DatabasePatch calls
    // Notify itself. Numbers are comparable only when read through the same connection.
    int64_t DataVersion() {
        std::lock_guard lock(mutex_);
        Statement s(db_, "PRAGMA data_version");
        s.Step();
        return std::stoll(s.Text(0));
    }

    std::string path_;
    std::string webClientId_;
    sqlite3* db_ = nullptr;
    // Held while a statement is prepared, stepped and read, so threads do not mix their work on
    // the one connection or step into another's transaction.
    std::mutex mutex_;
    std::string sessionKey_, identityKey_;
    std::mutex listenMutex_;
    std::vector<Listener> listeners_;
    uint64_t nextListener_ = 0;
    std::atomic<bool> watching_{false};
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool stopWatching_ = false;
    std::thread watcher_;
};

// Defined down here because it calls into LocalBackend, which is only declared where the stream
// class stands.
LocalStream::~LocalStream() {
    backend_->StopListening(id_);
}

} // namespace

// Throws when the store cannot be opened or set up, so a returned backend is ready for use.
std::shared_ptr<CloudBackend> MakeLocalBackend(const std::string& folder,
                                               const std::string& webClientId) {
    return std::make_shared<LocalBackend>(folder, webClientId);
}

} // namespace firebase::internal
