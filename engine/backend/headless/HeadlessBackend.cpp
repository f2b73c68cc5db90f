/*
 * Runs an engine without a window and paces its frames by sleeping. The constructor copies the
 * asked size through Screen and adds a frame system, which shares State with the backend and holds
 * the cap at the end of each frame. Since that system does the pacing, Present has nothing to do.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <chrono>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/backend/FramePacing.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"

namespace engine {

struct HeadlessBackend::State {
    Engine* engine = nullptr;
    int frameCap = 0;
    // Engine clock time of the last frame end, in seconds; negative until there is one, so the
    // first frame is not held.
    double lastPresent = -1;
};

namespace {

// Holds real-clock runs to the frame cap (FrameCapFor leaves none on a manual clock).
void HoldToCap(HeadlessBackend::State& s) {
    if (s.frameCap <= 0) return;
    double now = s.engine->clock().Now();
    double period = 1.0 / s.frameCap;
    if (s.lastPresent >= 0 && now - s.lastPresent < period) {
        // With a cap of 50 the period is 0.02 s; if 0.015 s have passed, this sleeps 0.005 s.
        std::this_thread::sleep_for(std::chrono::duration<double>(period - (now - s.lastPresent)));
        now = s.engine->clock().Now();
    }
    s.lastPresent = now;
}

// Ends every frame of the engine it joined.
class HeadlessFrameSystem final : public EngineSystem {
public:
    explicit HeadlessFrameSystem(std::shared_ptr<HeadlessBackend::State> s)
        : state_(std::move(s)) {}
    int order() const override { return 1000; }
    void OnEndOfFrame() override { HoldToCap(*state_); }

private:
    std::shared_ptr<HeadlessBackend::State> state_;
};

} // namespace

HeadlessBackend::HeadlessBackend(Engine& engine, const BackendOptions& options)
    : state_(std::make_shared<State>()) {
    state_->engine = &engine;
    state_->frameCap = FrameCapFor(engine, options);
    Screen::SetResolution(options.width, options.height); // ignores non-positive sizes
    // Read back from Screen rather than from the options, as a refused size leaves Screen's
    // earlier one in force.
    size_ = {Screen::width(), Screen::height()};
    engine.EnsureSystem<AudioSystem>();
    engine.AddSystem(std::make_unique<HeadlessFrameSystem>(state_));
}

void HeadlessBackend::Present() {}

bool HeadlessBackend::SaveScreenshot(const std::string& path) {
    Debug::LogError("Cannot write the screenshot " + path + ": the headless backend draws nothing");
    return false;
}

} // namespace engine
