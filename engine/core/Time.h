#pragma once
// Frame time of the running engine. Inside FixedUpdate, deltaTime() is the fixed step.
namespace engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();            // scaled game time since start
    static float unscaledTime();
    static float fixedDeltaTime();  // 0.02 unless changed
    static void SetFixedDeltaTime(float dt);
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float maximumDeltaTime(); // the cap on one frame's elapsed time (1/3 s)
    static double realtimeSinceStartup();
    static int frameCount();
    static bool inFixedTimeStep();
};

} // namespace engine
