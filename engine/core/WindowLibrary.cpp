/*
 * Finds the window library beside the core one, opens it and runs its entry point, which installs
 * the factories. LoadWindowLibrary does this under call_once and keeps the outcome, failure
 * included, for later callers.
 */
#include "engine/core/WindowLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace engine {

namespace {

struct LoadResult {
    bool loaded = false;
    std::string error;
};

// Atomic so that WindowLibraryLoaded can be asked while another thread is still loading.
std::atomic<bool> g_loaded{false};

LoadResult Load() {
    LoadResult result;
    std::string path = WindowLibraryPath();
    if (path.empty()) {
        result.error = "cannot tell where the engine's libraries are";
        return result;
    }
    // RTLD_NODELETE: the factories it installs must outlive every handle; RTLD_GLOBAL is not
    // needed since the library links everything it uses.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* why = dlerror();
        result.error = "cannot load the window library: " + std::string(why ? why : path);
        return result;
    }
    auto install = reinterpret_cast<void (*)()>(dlsym(handle, kWindowLibraryEntry));
    if (!install) {
        result.error = path + " has no entry point " + kWindowLibraryEntry;
        return result;
    }
    install();
    result.loaded = true;
    return result;
}

} // namespace

std::string WindowLibraryPath() {
    Dl_info info{};
    // dladdr names the file containing this function, so the function must stay in the core
    // library for the path to be right.
    if (dladdr(reinterpret_cast<const void*>(&WindowLibraryPath), &info) == 0 || !info.dli_fname)
        return {};
    std::filesystem::path core(info.dli_fname);
    return (core.parent_path() / "libengine_window.so").string();
}

bool LoadWindowLibrary(std::string* error) {
    static std::once_flag once;
    static LoadResult result;
    // Threads arriving during the load wait here, so the result read below is complete.
    std::call_once(once, [] {
        result = Load();
        g_loaded = result.loaded;
    });
    if (!result.loaded && error) *error = result.error;
    return result.loaded;
}

bool WindowLibraryLoaded() {
    return g_loaded;
}

} // namespace engine
