#pragma once
// Where the application lives: its executable, its shipped data, its writable data folder.
#include <string>

namespace engine {

class Application {
public:
    // Works out the executable's location (from /proc/self/exe, ARGV0 when that is missing).
    // Optional: the paths below find the executable by themselves when Init was never called.
    static void Init(const char* argv0);

    // Absolute path of the running executable.
    static std::string executablePath();

    // Writable per-user folder: $XDG_DATA_HOME/<identifier> (~/.local/share/<identifier> when
    // XDG_DATA_HOME is unset or not absolute). Created (mode 0700) on first use.
    static std::string persistentDataPath();
    // Replaces the folder above (the `--data-dir` option); an empty DIR restores the default.
    static void SetPersistentDataPath(const std::string& dir);
    // Creates DIR and every missing folder on the way with mode 0700, as the default data
    // folder is made (existing folders are left as they are); false with ERROR set on failure.
    static bool CreatePrivateFolder(const std::string& dir, std::string* error = nullptr);

    // Read-only assets shipped with the build: build/StreamingAssets next to build/bin, or
    // <prefix>/share/<identifier>/StreamingAssets in an installed tree.
    static std::string streamingAssetsPath();
    static void SetStreamingAssetsPath(const std::string& dir);

    // Application data (boot scene, settings file): build/data, or
    // <prefix>/share/<identifier>/data.
    static std::string dataPath();
    static void SetDataPath(const std::string& dir);

    // Product version set by the build ("0.1.0").
    static std::string version();
    // Application id used for folder names: "tuoluo".
    static std::string identifier();
    // Operating system the build targets: "Linux", "Android", "Windows" or "macOS".
    static std::string platformName();
};

} // namespace engine
