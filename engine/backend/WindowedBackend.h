#pragma once
// Internal to the engine: how the window library (engine/window) hands CreateBackend its
// windowed backend. The library installs the factory from its entry point when it is loaded.
#include <memory>
#include <string>

#include "engine/backend/Backend.h"

namespace engine {

class Engine;

// Makes the windowed backend; nullptr with ERROR set when the window or context cannot be made.
using WindowedBackendFactory = std::unique_ptr<Backend> (*)(Engine& engine,
                                                            const BackendOptions& options,
                                                            std::string* error);

void SetWindowedBackendFactory(WindowedBackendFactory factory);

} // namespace engine
