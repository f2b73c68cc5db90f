#include "engine/backend/Backend.h"

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace engine {

std::unique_ptr<Backend> CreateBackend(const BackendOptions& options, std::string* error) {
    Engine& engine = Engine::Current();
    if (options.headless) return std::make_unique<HeadlessBackend>(engine, options);
    std::string why;
    auto backend = SdlBackend::Create(engine, options, &why);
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
    return CreateBackend(options);
}

} // namespace engine
