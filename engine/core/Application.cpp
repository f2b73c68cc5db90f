/*
 * Works out where the program, its shipped files and its user data live. The getters return an
 * override if one was set; otherwise they derive the shipped folders from the executable's place
 * and the user data folder from the environment. All of this shares one PathState behind a mutex:
 * the public functions that use it take the lock, and the helpers given a PathState expect it to
 * be held already. Only the user data folder is created on request.
 */
#include "engine/core/Application.h"

#include "engine/core/Debug.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIdentifier = "tuoluo";

struct PathState {
    std::mutex mutex;
    std::string executable;
    std::string persistentOverride;
    std::string streamingOverride;
    std::string dataOverride;
    std::set<std::string> reportedFailures; // folders whose creation failed, logged once each
};

PathState& State() {
    // Never deleted, so code running during static destruction can still ask for paths.
    static PathState* state = new PathState(); // read from other threads and at exit
    return *state;
}

// Works on the text alone apart from the current folder, so the path need not exist and symlinks
// stay: "/a/b/../c" becomes "/a/c".
std::string Absolute(const std::string& dir) {
    std::error_code ec;
    fs::path p = fs::absolute(dir, ec);
    if (ec) return dir;
    return p.lexically_normal().string();
}

std::string FindExecutable(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.string();
    // The fallback where /proc gives no answer. Only a name with a slash is a path; a bare one was
    // found by the shell through PATH.
    if (argv0 && std::strchr(argv0, '/')) {
        fs::path p = fs::weakly_canonical(fs::absolute(argv0, ec), ec);
        if (!ec) return p.string();
    }
    return Absolute(argv0 ? argv0 : ".");
}

// HOME counts only if absolute, then the user database is asked, and /tmp is the last resort, so
// the result is not empty when HOME is missing.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// Creates every missing folder on the way to PATH with mode 0700 (the data folder holds
// credentials, so nobody else gets to list it). Folders that already exist are left as they are.
bool MakePrivateFolders(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    fs::path built;
    for (const auto& part : fs::path(path)) {
        built /= part;
        // EEXIST is no failure: the upper folders usually exist, and another process may make one
        // at the same moment. It also covers a plain file of that name, which the check after the
        // loop catches when it is the last part.
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
    }
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "not a folder";
        return false;
    }
    return true;
}

void EnsureFolder(PathState& s, const std::string& path) {
    std::string error;
    // The insert runs only after a failure and reports true just the first time for a path, so
    // repeated calls do not fill the log.
    if (!MakePrivateFolders(path, error) && s.reportedFailures.insert(path).second)
        Debug::LogError("Cannot create data folder " + path + ": " + error);
}

// The folder holding the executable's folder: build/ for build/bin/tuoluo, <prefix> for
// <prefix>/bin/tuoluo.
fs::path TreeRoot(PathState& s) {
    // Looked up here because the lock is already held; executablePath() would lock the same
    // non-recursive mutex again.
    if (s.executable.empty()) s.executable = FindExecutable(nullptr);
    return fs::path(s.executable).parent_path().parent_path();
}

// An installed tree keeps shipped files under <prefix>/share/<identifier>; a build tree keeps
// them directly in the build folder.
fs::path ShippedRoot(PathState& s) {
    fs::path root = TreeRoot(s);
    fs::path installed = root / "share" / kIdentifier;
    std::error_code ec;
    // With the error code, a folder that cannot be examined counts as absent instead of throwing.
    if (fs::is_directory(installed, ec)) return installed;
    return root;
}

} // namespace

void Application::Init(const char* argv0) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.executable = FindExecutable(argv0);
}

std::string Application::executablePath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.executable.empty()) s.executable = FindExecutable(nullptr);
    return s.executable;
}

// Tries to create the folder on every call, so one deleted during the run comes back. The path is
// returned even if that fails; the failure shows only in the log.
std::string Application::persistentDataPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::string path = s.persistentOverride;
    if (path.empty()) {
        // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        std::string base =
            (xdg && xdg[0] == '/') ? std::string(xdg) : HomeFolder() + "/.local/share";
        // Trailing slashes go before the name is added: "/data//" becomes "/data", and the result
        // "/data/tuoluo".
        while (base.size() > 1 && base.back() == '/')
            base.pop_back();
        path = base + "/" + kIdentifier;
    }
    EnsureFolder(s, path);
    return path;
}

void Application::SetPersistentDataPath(const std::string& dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // A relative folder is fixed against the current one now, so a later change of directory does
    // not move it. An empty string removes the override.
    s.persistentOverride = dir.empty() ? std::string() : Absolute(dir);
}

// Uses no shared state and so takes no lock. ERROR may be null and is written only on failure.
bool Application::CreatePrivateFolder(const std::string& dir, std::string* error) {
    std::string why;
    if (MakePrivateFolders(Absolute(dir), why)) return true;
    if (error) *error = why;
    return false;
}

std::string Application::streamingAssetsPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // An override is returned as it is, without checking that the folder exists.
    if (!s.streamingOverride.empty()) return s.streamingOverride;
    return (ShippedRoot(s) / "StreamingAssets").string();
}

void Application::SetStreamingAssetsPath(const std::string& dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.streamingOverride = dir.empty() ? std::string() : Absolute(dir);
}

std::string Application::dataPath() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.dataOverride.empty()) return s.dataOverride;
    return (ShippedRoot(s) / "data").string();
}

void Application::SetDataPath(const std::string& dir) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.dataOverride = dir.empty() ? std::string() : Absolute(dir);
}

std::string Application::version() {
    return TUOLUO_VERSION;
}

std::string Application::identifier() {
    return kIdentifier;
}

// Android compilers define __linux__ as well, so __ANDROID__ has to be tested first.
std::string Application::platformName() {
#if defined(__ANDROID__)
    return "Android";
#elif defined(__linux__)
    return "Linux";
#elif defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    return "macOS";
#else
    return "Unknown";
#endif
}

} // namespace engine
