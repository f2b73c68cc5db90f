/*
 * Answers every time query from the current engine's TimeState, looked up afresh on each call.
 * During a fixed step, deltaTime() and time() switch to the fixed values, so gameplay code reads
 * the same calls in both loops.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
// With no engine, callers share one default state, so a setter used then does not reach an engine
// created later.
TimeState& T() {
    static TimeState none;
    auto* e = Engine::CurrentOrNull();
    return e ? e->time() : none;
}
} // namespace

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::time() { return T().inFixedStep ? float(T().fixedTime) : float(T().time); }
float Time::unscaledTime() { return float(T().unscaledTime); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float dt) {
    if (dt > 0) T().fixedDeltaTime = dt;
}
float Time::fixedTime() { return float(T().fixedTime); }
float Time::timeScale() { return T().timeScale; }
// A negative scale becomes 0, so game time can stop but not run backwards.
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
double Time::realtimeSinceStartup() {
    auto* e = Engine::CurrentOrNull();
    if (!e) return 0;
    return e->clock().Now() - e->time().startNow;
}
int Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }

} // namespace engine
