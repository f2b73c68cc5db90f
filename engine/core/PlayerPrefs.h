#pragma once
// Player preferences: a persistent key-value store of ints, floats and strings.
//
// Each key holds one value of one type; reading it as another type gives the default. Every
// write is committed when the call returns, so a killed or crashed process never loses a
// completed write nor leaves a half-written one; the disk sync follows a moment later on a
// thread of the store, so a write costs the caller no sync (a power cut can take back only the
// last moment's writes, and never tears the store). The store lives in
// <folder>/prefs.sqlite, opened on first use; the folder is
// Application::persistentDataPath() unless SetFolder chose another; the file is readable by its
// owner only. Thread-safe.
#include <string>
#include <string_view>

namespace engine {

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite";

    // Writes return true once the value is committed; on failure they log an error and return
    // false. When the file cannot be opened the values are kept in memory for the run, and every
    // write returns false (the first one logs why).
    static bool SetInt(std::string_view key, int value);
    static bool SetFloat(std::string_view key, float value);
    static bool SetString(std::string_view key, std::string_view value);

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});

    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    // Nothing to do: every write is committed at once. Kept for callers that save explicitly.
    static void Save();

    // Closes the store and keeps it in DIR from now on; an empty DIR means the default folder.
    static void SetFolder(const std::string& dir);
    // Path of the store file.
    static std::string FilePath();
    // Closes the store; the next call opens it again.
    static void Close();
};

} // namespace engine
