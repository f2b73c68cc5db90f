#include "engine/core/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

#include "engine/core/Debug.h"

extern char** environ;

namespace engine {

namespace {

std::mutex openerLock;
std::function<bool(const std::string&)> customOpener;

bool IsWebLink(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// The address goes to xdg-open as one argument, never through a shell.
bool DesktopOpen(const std::string& url) {
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ);
    if (rc != 0) {
        Debug::LogError("Cannot start xdg-open to open " + url);
        return false;
    }
    // Reaped aside, so the opener never lingers as a zombie and the frame never waits.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace

bool OpenURL(const std::string& url) {
    if (!IsWebLink(url)) {
        Debug::LogError("Not a web address, not opened: " + url);
        return false;
    }
    std::function<bool(const std::string&)> opener;
    {
        std::lock_guard<std::mutex> hold(openerLock);
        opener = customOpener;
    }
    return opener ? opener(url) : DesktopOpen(url);
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
    std::lock_guard<std::mutex> hold(openerLock);
    customOpener = std::move(opener);
}

} // namespace engine
