#pragma once
// A fresh engine on the headless backend with a manual clock, for tests and benchmarks. It
// registers the engine's own types (engine::RegisterEngineTypes) when built.
//
//   engine::TestEngine t;                    // 60 frames per second of manual time
//   auto* go = engine::GameObject::Create("Probe");
//   t.RunFrames(3);
//   EXPECT_TRUE(t.RunUntil([&] { return done; }, 5.0));
#include <functional>
#include <memory>

#include "engine/core/Clock.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace engine {

class TestEngine {
public:
    explicit TestEngine(double frameSeconds = 1.0 / 60.0);
    ~TestEngine();

    Engine& engine() { return *engine_; }
    ManualClock& clock() { return clock_; }
    LogCapture& log() { return *log_; }
    double frameSeconds() const { return frameSeconds_; }
    void SetFrameSeconds(double s) { frameSeconds_ = s; }

    // One frame: the clock moves by the frame time, then the engine ticks.
    void Tick();
    void RunFrames(int frames);
    // Frames until at least SECONDS of manual time have passed.
    void RunFor(double seconds);
    // Frames until PRED holds (checked before each frame and after the last); false when
    // LIMIT seconds of manual time pass first.
    bool RunUntil(const std::function<bool()>& pred, double limitSeconds);

private:
    ManualClock clock_;
    double frameSeconds_;
    std::unique_ptr<LogCapture> log_;
    std::unique_ptr<Engine> engine_;
};

} // namespace engine
