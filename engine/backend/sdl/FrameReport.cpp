/*
 * Sums frame samples until a stretch is full, then formats means and maxima as one line and starts
 * over with the same stretch length.
 */
#include "engine/backend/sdl/FrameReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {

std::optional<int> FrameReport::FramesFromEnvironment() {
    const char* value = std::getenv("TUOLUO_FRAME_REPORT");
    if (!value || !*value) return std::nullopt;
    char* end = nullptr;
    long frames = std::strtol(value, &end, 10);
    // The whole value must be a number from 1 to 1000000: "120" passes, "120f" stops at the f and
    // turns the report off.
    if (*end != '\0' || frames <= 0 || frames > 1000000) return std::nullopt;
    return int(frames);
}

std::optional<std::string> FrameReport::Add(const FrameSample& sample) {
    ++frames_;
    sumMs_ += sample.workMs;
    worstMs_ = std::max(worstMs_, sample.workMs);
    sumDrawCalls_ += sample.drawCalls;
    maxDrawCalls_ = std::max(maxDrawCalls_, sample.drawCalls);
    sumTriangles_ += sample.triangles;
    // For a stretch of 120, calls 1 to 119 return here; the 120th goes on to format and reset.
    if (frames_ < framesPerLine_) return std::nullopt;
    char line[256];
    std::snprintf(line, sizeof line,
                  "Frame report: %d frames, work mean %.2f ms, worst %.2f ms, draw calls mean "
                  "%.1f, max %d, triangles mean %.0f",
                  frames_, sumMs_ / frames_, worstMs_, double(sumDrawCalls_) / frames_,
                  maxDrawCalls_, double(sumTriangles_) / frames_);
    *this = FrameReport(framesPerLine_);
    return std::string(line);
}

} // namespace engine
