// The window library's entry point: LoadWindowLibrary calls it once, right after dlopen, to
// hand the always-loaded parts what only this library can make. Nothing here registers itself
// from a static initialiser; everything is installed by this call.
#include "engine/audio/AudioDevice.h"
#include "engine/backend/WindowedBackend.h"
#include "engine/backend/sdl/SdlBackend.h"

namespace {

std::unique_ptr<engine::Backend> CreateSdlBackend(engine::Engine& engine,
                                                  const engine::BackendOptions& options,
                                                  std::string* error) {
    return engine::SdlBackend::Create(engine, options, error);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void engine_window_install() {
    engine::SetWindowedBackendFactory(&CreateSdlBackend);
    engine::SetMixerDeviceOpener(&engine::OpenMixerDevice);
}
