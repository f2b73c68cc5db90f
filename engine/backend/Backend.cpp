/*
 * Picks and builds the backend for the current engine. The headless one is made directly, while
 * the windowed one comes from a factory that the window library installs as it loads. A failure
 * reason travels back through a string, is logged, and is copied to the caller if asked for.
 */
#include "engine/backend/Backend.h"

#include "engine/backend/WindowedBackend.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/WindowLibrary.h"

namespace engine {

namespace {

// Written once, from the window library's entry point inside LoadWindowLibrary's call_once,
// and read only after that call has returned.
WindowedBackendFactory g_windowedFactory = nullptr;

std::unique_ptr<Backend> CreateWindowed(Engine& engine, const BackendOptions& options,
                                        std::string* why) {
    // Must precede the factory test, since loading is what sets the pointer.
    if (!LoadWindowLibrary(why)) return nullptr;
    if (!g_windowedFactory) {
        *why = "the window library " + WindowLibraryPath() + " installed no backend";
        return nullptr;
    }
    return g_windowedFactory(engine, options, why);
}

} // namespace

void SetWindowedBackendFactory(WindowedBackendFactory factory) {
    g_windowedFactory = factory;
}

std::unique_ptr<Backend> CreateBackend(const BackendOptions& options, std::string* error) {
    Engine& engine = Engine::Current();
    // Returns before anything touches the window library.
    if (options.headless) return std::make_unique<HeadlessBackend>(engine, options);
    std::string why;
    // Passing a local string lets the helper write its reason even when the caller gave no error
    // pointer.
    auto backend = CreateWindowed(engine, options, &why);
    if (!backend) {
        Debug::LogError("Cannot open the game window: " + why);
        if (error) *error = why;
    }
    return backend;
}

std::unique_ptr<Backend> CreateBackend(bool headless, int width, int height) {
    BackendOptions options;
    options.headless = headless;
    options.width = width;
    options.height = height;
    // The remaining options keep their defaults, and a failure's reason goes only to the log.
    return CreateBackend(options);
}

} // namespace engine
