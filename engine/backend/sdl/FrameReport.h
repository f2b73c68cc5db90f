#pragma once
// Internal to engine/backend: per-frame cost of a windowed run, summed over a stretch of
// frames and written to the log as one line, for measuring a scene on a given machine. Off
// unless TUOLUO_FRAME_REPORT names the stretch in frames (e.g. TUOLUO_FRAME_REPORT=120).
// Work is the time from the start of a frame to its swap, without the frame cap's sleep.
#include <optional>
#include <string>

namespace engine {

struct FrameSample {
    double workMs = 0;
    int drawCalls = 0;
    int triangles = 0;
};

class FrameReport {
public:
    explicit FrameReport(int framesPerLine) : framesPerLine_(framesPerLine) {}
    // The stretch from the environment; nullopt when the report is off or the value is bad.
    static std::optional<int> FramesFromEnvironment();

    // Adds one frame; returns the log line when a stretch is complete.
    std::optional<std::string> Add(const FrameSample& sample);

private:
    int framesPerLine_;
    int frames_ = 0;
    double sumMs_ = 0, worstMs_ = 0;
    long long sumDrawCalls_ = 0;
    int maxDrawCalls_ = 0;
    long long sumTriangles_ = 0;
};

} // namespace engine
