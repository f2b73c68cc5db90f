#pragma once
// Protected storage for credentials (passwords, identity tokens), encrypted at rest.
//
// Each record is sealed with a key kept in <folder>/credentials.key (readable by the owner only,
// made on first use); the records live in <folder>/credentials.sqlite, every change committed
// when the call returns (see PlayerPrefs for what that keeps through a crash). A record is bound to
// its name: a record moved under another name, or changed in any byte, fails to open. Secrets never
// appear in log lines. The folder is Application::persistentDataPath() unless SetFolder chose
// another. Thread-safe.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CredentialStore {
public:
    static constexpr const char* kFileName = "credentials.sqlite";
    static constexpr const char* kKeyFileName = "credentials.key";

    // Stores SECRET under NAME, replacing any earlier one. False (logged) when it was not stored.
    static bool Store(std::string_view name, std::string_view secret);
    // The secret stored under NAME; nullopt when there is none, or (logged as an error) when the
    // record cannot be opened because it or the key was damaged or tampered with.
    static std::optional<std::string> Load(std::string_view name);
    // Removes the record under NAME (true also when there was none).
    static bool Erase(std::string_view name);

    // Closes the store and keeps it in DIR from now on; an empty DIR means the default folder.
    static void SetFolder(const std::string& dir);
    static std::string FilePath();
    static std::string KeyPath();
    // Closes the store and forgets the key; the next call opens both again.
    static void Close();
};

} // namespace engine
