#include "engine/testing/TestEngine.h"

#include "engine/RegisterEngineTypes.h"

namespace engine {

TestEngine::TestEngine(double frameSeconds) : frameSeconds_(frameSeconds) {
    // Harness users (benchmarks, fuzz targets) get the engine's types without a call of their
    // own; layers above register theirs from their test main.
    RegisterEngineTypes();
    log_ = std::make_unique<LogCapture>();
    engine_ = std::make_unique<Engine>(&clock_);
}

TestEngine::~TestEngine() {
    engine_.reset();
    log_.reset();
}

void TestEngine::Tick() {
    clock_.Advance(frameSeconds_);
    engine_->Tick();
}

void TestEngine::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Tick();
}

void TestEngine::RunFor(double seconds) {
    double end = clock_.Now() + seconds - 1e-9;
    while (clock_.Now() < end)
        Tick();
}

bool TestEngine::RunUntil(const std::function<bool()>& pred, double limitSeconds) {
    double end = clock_.Now() + limitSeconds;
    while (!pred()) {
        if (clock_.Now() >= end) return false;
        Tick();
    }
    return true;
}

} // namespace engine
