/*
 * Gates both pacing options on the clock's dynamic type: unless it is a RealClock, vsync comes out
 * false and the cap 0, as a negative cap does too.
 */
#include "engine/backend/FramePacing.h"

#include "engine/backend/Backend.h"
#include "engine/core/Engine.h"

namespace engine {
namespace {

bool RunsOnRealTime(const Engine& engine) {
    return dynamic_cast<const RealClock*>(&engine.clock()) != nullptr;
}

} // namespace

int FrameCapFor(const Engine& engine, const BackendOptions& options) {
    return options.frameCap > 0 && RunsOnRealTime(engine) ? options.frameCap : 0;
}

bool VsyncFor(const Engine& engine, const BackendOptions& options) {
    return options.vsync && RunsOnRealTime(engine);
}

} // namespace engine
