#pragma once
// Internal to engine/backend: the SDL2 window with its OpenGL context, the renderer on it,
// the SDL2_mixer sound device and the window's input. Only this folder sees SDL types; it is
// built into the window library (engine/window), whose entry point hands Create to
// CreateBackend.
#include <memory>

#include "engine/backend/Backend.h"

namespace engine {

class Engine;

class SdlBackend final : public Backend {
public:
    // nullptr with ERROR set when SDL has no video device or the context lacks GL 3.3.
    static std::unique_ptr<SdlBackend> Create(Engine& engine, const BackendOptions& options,
                                              std::string* error);
    ~SdlBackend() override;

    const char* name() const override { return "sdl"; }
    void PumpEvents() override;
    void Present() override;
    bool SaveScreenshot(const std::string& path) override;
    bool ShouldQuit() const override;
    glm::ivec2 windowSize() const override;
    glm::ivec2 drawableSize() const override;

    struct State;

private:
    explicit SdlBackend(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

} // namespace engine
