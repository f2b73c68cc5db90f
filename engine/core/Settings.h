#pragma once
// Deployment settings: one flat JSON object of dotted keys and string values shipped with the
// application (<dataPath>/settings.json), each overridable by an environment variable.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    // Reads PATH, replacing the values held so far. On a missing or malformed file the error is
    // logged (naming the file and, for bad JSON, the line and column), the values held so far
    // stay, and false is returned. A member whose value is not a string is logged and skipped.
    static bool Load(const std::string& path);
    // Path of the shipped settings file: Application::dataPath() + "/settings.json".
    static std::string DefaultPath();

    // The value of KEY: the environment variable EnvironmentName(KEY) when it is set, else the
    // file's value, else FALLBACK. The first lookup loads DefaultPath() unless Load ran before.
    static std::string Get(std::string_view key, std::string_view fallback = {});
    // Same lookup without a fallback: nullopt when neither the environment nor the file has KEY.
    static std::optional<std::string> Find(std::string_view key);

    // "TUOLUO_" + KEY upper-cased, with every character other than a letter or digit ('.', '-')
    // turned into '_': "archive.password" -> "TUOLUO_ARCHIVE_PASSWORD".
    static std::string EnvironmentName(std::string_view key);

    // Forgets the loaded values; the next lookup loads DefaultPath() again.
    static void Clear();
};

} // namespace engine
