/*
 * Keeps named secrets in an SQLite table, each sealed by libsodium's secretbox with a key from a
 * separate file in the same folder. Store and Load first get the key, making one if the file is
 * missing, and then point the store at its database. One mutex guards the shared state, and
 * helpers ending in Locked expect the caller to hold it. Changing the folder or closing drops both
 * database and key, and the next Store or Load brings them back.
 */
#include "engine/core/CredentialStore.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SqliteStore.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sodium.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {
namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr size_t kNameLengthSize = 4;
// 16 MiB, applied to name and secret separately. Even both together stay far below 2 GiB, so the
// casts to int for SQLite and the 32-bit name length lose nothing.
constexpr size_t kMaxSecretSize = size_t(1) << 24;

// The upsert's ON CONFLICT (name) needs the uniqueness that the primary key gives.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS credentials ("
                                " name TEXT PRIMARY KEY NOT NULL,"
                                " nonce BLOB NOT NULL,"
                                " box BLOB NOT NULL"
                                ") WITHOUT ROWID";

// These values index the statement list given to the store below, so both must keep the same
// order.
enum Statement : size_t { kSelect, kUpsert, kDelete };

struct CredentialState {
    std::mutex mutex;
    std::string folder; // empty: Application::persistentDataPath()
    SqliteStore store{"Credential store",
                      kSchema,
                      {"SELECT nonce, box FROM credentials WHERE name = ?1",
                       "INSERT INTO credentials (name, nonce, box) VALUES (?1, ?2, ?3)"
                       " ON CONFLICT (name) DO UPDATE SET nonce = excluded.nonce,"
                       " box = excluded.box",
                       "DELETE FROM credentials WHERE name = ?1"}};
    unsigned char* key = nullptr; // guarded memory from sodium_malloc while loaded
};

CredentialState& State() {
    // Stays allocated for the whole process, so static destructors can still use the store; Close
    // and SetFolder are what wipe a loaded key.
    static CredentialState* state = new CredentialState();
    return *state;
}

std::string FolderLocked(CredentialState& s) {
    return s.folder.empty() ? Application::persistentDataPath() : s.folder;
}

void ForgetKeyLocked(CredentialState& s) {
    if (s.key) sodium_free(s.key); // wipes the bytes
    // A null key makes the next LoadKeyLocked read the file again and prevents a second free.
    s.key = nullptr;
}

// Plaintext and other buffers holding a secret are wiped when they go.
struct SecretBuffer {
    // Sized once and not copyable, because a reallocation or a copy would leave secret bytes
    // outside the wiped memory.
    std::vector<unsigned char> bytes;
    explicit SecretBuffer(size_t size) : bytes(size) {}
    ~SecretBuffer() { sodium_memzero(bytes.data(), bytes.size()); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
};

std::string ErrnoText(int err) {
    return std::strerror(err);
}

void SyncFolder(const std::string& folder) {
    // Syncing the folder makes a newly linked file name survive a power loss. It is best effort:
    // the key is already usable, so failures are ignored.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        // One write may take only part of the data, so the loop goes on from where it stopped; a
        // signal before any byte just repeats the call.
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool ReadAll(int fd, unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // End of file before SIZE bytes also counts as failure, so a file that shrinks meanwhile
        // never yields a partial key.
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Missing and Damaged lead to a new key. Refused stops with the file left in place, so a
// permission or read error cannot replace a key that still opens records.
enum class KeyRead { Ok, Missing, Damaged, Refused };

KeyRead ReadKeyFile(const std::string& path, unsigned char* key) {
    // With O_NOFOLLOW a symbolic link at this path fails to open and is refused.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return KeyRead::Missing;
        Debug::LogError("Cannot read credential key file " + path + ": " + ErrnoText(errno));
        return KeyRead::Refused;
    }
    struct stat st {};
    KeyRead result = KeyRead::Ok;
    // The checks use the open descriptor, so they describe the very file that is read, even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Debug::LogError("Credential key file " + path + " is not a regular file");
        result = KeyRead::Refused;
    } else if (st.st_uid != ::geteuid()) {
        Debug::LogError("Credential key file " + path + " belongs to another user; not used");
        result = KeyRead::Refused;
    } else if (size_t(st.st_size) != kKeySize) {
        // Only a wrong size counts as damage: a file of 31 bytes cannot hold the 32-byte key.
        result = KeyRead::Damaged;
    } else if (!ReadAll(fd, key, kKeySize)) {
        Debug::LogError("Cannot read credential key file " + path + ": " + ErrnoText(errno));
        result = KeyRead::Refused;
    } else if ((st.st_mode & 077) != 0) {
        Debug::LogWarning("Credential key file " + path +
                          " was open to other users; restricting it to its owner");
        // The key has been read in full by now, so a failure here is logged and the result stays
        // Ok.
        if (::fchmod(fd, 0600) != 0) {
            Debug::LogError("Cannot restrict credential key file " + path + ": " +
                            ErrnoText(errno));
        }
    }
    ::close(fd);
    return result;
}

// Makes a new key file: written in full under a temporary name (mode 0600, created exclusively),
// then linked into place, which fails rather than replaces when another process made one first.
KeyRead CreateKeyFile(const std::string& folder, const std::string& path, unsigned char* key) {
    randombytes_buf(key, kKeySize);
    // Eight hex digits and the terminator. With the process id they keep the temporary names of
    // concurrent creators apart.
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08x", unsigned(randombytes_random()));
    std::string temp = path + ".new-" + std::to_string(::getpid()) + "-" + tag;
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Debug::LogError("Cannot create credential key file " + path + ": " + ErrnoText(errno));
        return KeyRead::Refused;
    }
    // The fchmod sets the exact mode whatever the umask. Syncing before the link ensures that the
    // final name does not appear before its contents are on disk.
    bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, key, kKeySize) && ::fsync(fd) == 0;
    // Saved at once, because close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        Debug::LogError("Cannot write credential key file " + path + ": " + ErrnoText(err));
        return KeyRead::Refused;
    }
    int linked = ::link(temp.c_str(), path.c_str());
    err = errno;
    if (linked != 0 && (err == EPERM || err == EOPNOTSUPP || err == EXDEV)) {
        // A file system without hard links: an atomic rename is the best left.
        linked = ::rename(temp.c_str(), path.c_str());
        err = errno;
    }
    ::unlink(temp.c_str());
    if (linked != 0) {
        // Reading the winner's file overwrites the random key made above, so both processes seal
        // with the same key.
        if (err == EEXIST) return ReadKeyFile(path, key); // made by another process meanwhile
        Debug::LogError("Cannot create credential key file " + path + ": " + ErrnoText(err));
        return KeyRead::Refused;
    }
    SyncFolder(folder);
    return KeyRead::Ok;
}

bool LoadKeyLocked(CredentialState& s) {
    // Once loaded, the key serves every call until Close or SetFolder, without reading the file
    // again.
    if (s.key) return true;
    // Must come before the other sodium calls. It returns 1 when already initialised, so only a
    // negative value is a failure.
    if (sodium_init() < 0) {
        Debug::LogError("Credential store: the crypto library failed to start");
        return false;
    }
    auto* key = static_cast<unsigned char*>(sodium_malloc(kKeySize));
    if (!key) {
        Debug::LogError("Credential store: no memory for the key");
        return false;
    }
    std::string folder = FolderLocked(s);
    std::string path = folder + "/" + CredentialStore::kKeyFileName;
    KeyRead result = ReadKeyFile(path, key);
    if (result == KeyRead::Damaged) {
        // Records sealed with the lost key can no longer open; they fail as damaged records.
        std::string aside = AsideFileName(path, "damaged");
        Debug::LogError("Credential key file " + path + " is damaged; kept it as " + aside +
                        " and made a new key (records sealed with the old key are lost)");
        // The damaged file has to leave the path first; otherwise linking the new key there would
        // fail because the name exists.
        if (std::rename(path.c_str(), aside.c_str()) != 0) {
            Debug::LogError("Cannot move damaged credential key file " + path + ": " +
                            ErrnoText(errno));
            result = KeyRead::Refused;
        } else {
            result = KeyRead::Missing;
        }
    }
    if (result == KeyRead::Missing) result = CreateKeyFile(folder, path, key);
    if (result != KeyRead::Ok) {
        // The state takes ownership only of a good key; on failure the buffer is wiped and freed
        // here.
        sodium_free(key);
        return false;
    }
    s.key = key;
    return true;
}

bool OpenLocked(CredentialState& s) {
    // The key comes first, so without a usable one the database path is not even set.
    if (!LoadKeyLocked(s)) return false;
    if (!s.store.IsOpen()) s.store.SetPath(FolderLocked(s) + "/" + CredentialStore::kFileName);
    return true;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // A null pointer would bind SQL NULL, which the name column rejects and no lookup matches, so
    // an empty view binds empty text. SQLite copies the bytes, so the view need not outlive the
    // call.
    sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", int(text.size()),
                      SQLITE_TRANSIENT);
}

// The sealed text is the name (32-bit little-endian length, then its bytes) followed by the
// secret, so that a record copied under another name does not open.
void PutName(unsigned char* out, std::string_view name) {
    // OUT needs room for 4 bytes plus the name. The name "ab" is written as 02 00 00 00 61 62.
    uint32_t n = uint32_t(name.size());
    for (size_t i = 0; i < kNameLengthSize; ++i)
        out[i] = static_cast<unsigned char>(n >> (8 * i));
    if (!name.empty()) std::memcpy(out + kNameLengthSize, name.data(), name.size());
}

bool HasName(const unsigned char* plain, size_t size, std::string_view name) {
    // Checked first, so the reads below stay inside the buffer.
    if (size < kNameLengthSize + name.size()) return false;
    uint32_t n = 0;
    for (size_t i = 0; i < kNameLengthSize; ++i)
        n |= uint32_t(plain[i]) << (8 * i);
    // Comparing the length as well keeps name "a" with secret "bc" distinct from name "ab" with
    // secret "c", whose joined bytes are equal.
    return n == name.size() &&
           (name.empty() || std::memcmp(plain + kNameLengthSize, name.data(), name.size()) == 0);
}

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

} // namespace

bool CredentialStore::Store(std::string_view name, std::string_view secret) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (name.size() > kMaxSecretSize || secret.size() > kMaxSecretSize) {
        // The name itself may be the oversized part, so only its first 64 bytes are logged.
        Debug::LogError("Cannot store credential " + Quoted(name.substr(0, 64)) + ": too large");
        return false;
    }
    if (!OpenLocked(s)) {
        Debug::LogError("Cannot store credential " + Quoted(name) + ": no usable key");
        return false;
    }
    SecretBuffer plain(kNameLengthSize + name.size() + secret.size());
    PutName(plain.bytes.data(), name);
    if (!secret.empty())
        std::memcpy(plain.bytes.data() + kNameLengthSize + name.size(), secret.data(),
                    secret.size());
    unsigned char nonce[kNonceSize];
    // Each write needs a new nonce, since reusing one with the same key would expose secretbox
    // plaintexts. It is not secret and is stored beside the box.
    randombytes_buf(nonce, sizeof nonce);
    // The box is longer than its plaintext by a 16-byte authentication tag: name "ab" and secret
    // "xyz" make 9 plain bytes and a 25-byte box.
    std::vector<unsigned char> box(crypto_secretbox_MACBYTES + plain.bytes.size());
    crypto_secretbox_easy(box.data(), plain.bytes.data(), plain.bytes.size(), nonce, s.key);

    int rc = s.store.Run([&] {
        sqlite3_stmt* stmt = s.store.Statement(kUpsert);
        BindText(stmt, 1, name);
        sqlite3_bind_blob(stmt, 2, nonce, int(sizeof nonce), SQLITE_TRANSIENT);
        sqlite3_bind_blob(stmt, 3, box.data(), int(box.size()), SQLITE_TRANSIENT);
        int step = sqlite3_step(stmt);
        // Resetting readies the statement for its next use; the step result is kept beforehand
        // because it decides success.
        sqlite3_reset(stmt);
        return step;
    });
    if (rc == SQLITE_DONE) return true;
    Debug::LogError("Cannot store credential " + Quoted(name) + " in " + s.store.path() + ": " +
                    s.store.LastError(rc));
    return false;
}

std::optional<std::string> CredentialStore::Load(std::string_view name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!OpenLocked(s)) {
        Debug::LogError("Cannot load credential " + Quoted(name) + ": no usable key");
        return std::nullopt;
    }
    std::vector<unsigned char> nonce, box;
    bool found = false;
    int rc = s.store.Run([&] {
        // Cleared inside the callback, so that a repeated run would not keep an earlier result.
        found = false;
        sqlite3_stmt* stmt = s.store.Statement(kSelect);
        BindText(stmt, 1, name);
        int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW) {
            found = true;
            // Copies the bytes out, because SQLite's column pointers are no longer valid after the
            // reset.
            auto column = [&](int i) {
                auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
                return std::vector<unsigned char>(p, p + sqlite3_column_bytes(stmt, i));
            };
            nonce = column(0);
            box = column(1);
            // The name is unique, so one row is the whole answer. Reporting it as done leaves a
            // single success code, and found tells a hit from a miss.
            step = SQLITE_DONE;
        }
        sqlite3_reset(stmt);
        return step;
    });
    if (rc != SQLITE_DONE) {
        Debug::LogError("Cannot load credential " + Quoted(name) + " from " + s.store.path() +
                        ": " + s.store.LastError(rc));
        return std::nullopt;
    }
    // An unknown name is a normal outcome and is not logged, unlike the failures around it.
    if (!found) return std::nullopt;

    bool opened = false;
    std::string secret;
    // The decryption reads a full nonce, and a box shorter than its tag would make the size
    // subtraction below wrap around.
    if (nonce.size() == kNonceSize && box.size() >= crypto_secretbox_MACBYTES + kNameLengthSize) {
        SecretBuffer plain(box.size() - crypto_secretbox_MACBYTES);
        // The name is compared only after the box has passed authentication, so HasName works on
        // bytes that were sealed with this key.
        opened = crypto_secretbox_open_easy(plain.bytes.data(), box.data(), box.size(),
                                            nonce.data(), s.key) == 0 &&
                 HasName(plain.bytes.data(), plain.bytes.size(), name);
        if (opened) {
            // An empty secret leaves nothing after the name and is returned as an empty string,
            // distinct from nullopt.
            size_t start = kNameLengthSize + name.size();
            secret.assign(reinterpret_cast<const char*>(plain.bytes.data()) + start,
                          plain.bytes.size() - start);
        }
    }
    if (!opened) {
        Debug::LogError("Credential " + Quoted(name) + " in " + s.store.path() +
                        " fails its integrity check (damaged, tampered with, or sealed with "
                        "another key); ignored");
        return std::nullopt;
    }
    return secret;
}

bool CredentialStore::Erase(std::string_view name) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Erasing does not load the key, so records can be removed even when the key file is unusable.
    if (!s.store.IsOpen()) s.store.SetPath(FolderLocked(s) + "/" + kFileName);
    int rc = s.store.Run([&] {
        sqlite3_stmt* stmt = s.store.Statement(kDelete);
        BindText(stmt, 1, name);
        int step = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return step;
    });
    // Deleting a name that is not stored also ends with SQLITE_DONE and counts as success.
    if (rc == SQLITE_DONE) return true;
    Debug::LogError("Cannot erase credential " + Quoted(name) + " from " + s.store.path() + ": " +
                    s.store.LastError(rc));
    return false;
}

void CredentialStore::SetFolder(const std::string& dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Both must go before the folder changes: an open store keeps its old path, and a loaded key
    // would seal records in the new folder without matching its key file.
    s.store.Close();
    ForgetKeyLocked(s);
    s.folder = dir;
}

std::string CredentialStore::FilePath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // An open store reports the path it really uses; otherwise this is the path the next call
    // would open.
    return s.store.IsOpen() ? s.store.path() : FolderLocked(s) + "/" + kFileName;
}

std::string CredentialStore::KeyPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return FolderLocked(s) + "/" + kKeyFileName;
}

void CredentialStore::Close() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.store.Close();
    // The chosen folder is kept, so a later call reopens the same database and reads the same key
    // file.
    ForgetKeyLocked(s);
}

} // namespace engine
