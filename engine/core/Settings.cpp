/*
 * Looks up string settings, first in the process environment and then in a JSON file read on
 * demand. All lookups share one mutex-guarded state, and the helpers ending in Locked expect the
 * caller to hold that mutex. A load parses into a fresh map and swaps it in at the end, so a
 * failed load leaves the earlier values in force.
 */
#include "engine/core/Settings.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine {
namespace {

struct SettingsState {
    std::mutex mutex;
    // Means a load was attempted, not that it succeeded.
    bool loaded = false;
    std::map<std::string, std::string, std::less<>> values;
};

SettingsState& State() {
    // Never deleted, so lookups made during static destruction still find a live mutex and map.
    static SettingsState* state = new SettingsState();
    return *state;
}

bool LoadLocked(SettingsState& s, const std::string& path) {
    // Set before the file is opened, so a missing or malformed file is tried and logged once
    // instead of at every lookup.
    s.loaded = true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Debug::LogError("Cannot read settings file " + path);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();

    nlohmann::json doc;
    try {
        doc = ParseJsonText<nlohmann::json>(text);
    } catch (const JsonTextError& e) {
        const std::string at = e.Position(text);
        Debug::LogError("Settings file " + path + " is malformed" +
                        (at.empty() ? "" : " at " + at) + ": " + e.what());
        return false;
    }
    if (!doc.is_object()) {
        Debug::LogError("Settings file " + path + " must hold one JSON object of string values");
        return false;
    }

    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string()) {
            Debug::LogError("Settings file " + path + ": value of \"" + key +
                            "\" is not a string; ignored");
            continue;
        }
        values[key] = value.get<std::string>();
    }
    s.values = std::move(values);
    return true;
}

std::optional<std::string> FindLocked(SettingsState& s, std::string_view key) {
    // Read afresh on each lookup; a hit skips the file entirely. A variable set to an empty string
    // still counts, so Get then returns "" and not the fallback.
    if (const char* env = std::getenv(Settings::EnvironmentName(key).c_str())) return env;
    if (!s.loaded) LoadLocked(s, Settings::DefaultPath());
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

} // namespace

bool Settings::Load(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return LoadLocked(s, path);
}

std::string Settings::DefaultPath() {
    return Application::dataPath() + "/settings.json";
}

std::string Settings::Get(std::string_view key, std::string_view fallback) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (auto value = FindLocked(s, key)) return *value;
    return std::string(fallback);
}

std::optional<std::string> Settings::Find(std::string_view key) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    return FindLocked(s, key);
}

std::string Settings::EnvironmentName(std::string_view key) {
    std::string name = "TUOLUO_";
    name.reserve(name.size() + key.size());
    for (char c : key) {
        if (c >= 'a' && c <= 'z') {
            name += char(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += c;
        } else {
            // Different keys can share a variable: "a.b" and "a-b" both end in A_B.
            name += '_';
        }
    }
    return name;
}

void Settings::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    // Without this the next lookup would search the emptied map and never reread the file.
    s.loaded = false;
}

} // namespace engine
