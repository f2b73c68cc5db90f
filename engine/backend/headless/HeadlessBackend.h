#pragma once
// Internal to engine/backend: no window, no GL context, no sound device. Audio is timed on
// the engine clock, input comes from the scripted source (or nowhere), Screen keeps the size
// asked for.
#include <memory>

#include "engine/backend/Backend.h"

namespace engine {

class Engine;

class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(Engine& engine, const BackendOptions& options);
    const char* name() const override { return "headless"; }
    void PumpEvents() override {}
    void Present() override;
    bool SaveScreenshot(const std::string& path) override;
    bool ShouldQuit() const override { return false; }
    glm::ivec2 windowSize() const override { return size_; }
    glm::ivec2 drawableSize() const override { return size_; }

    struct State;

private:
    std::shared_ptr<State> state_;
    glm::ivec2 size_;
};

} // namespace engine
