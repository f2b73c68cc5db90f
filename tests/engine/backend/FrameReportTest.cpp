/*
 * Checks the report that sums up a fixed number of frames in one line, and the environment
 * variable that sets this number or leaves reporting off.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backend/sdl/FrameReport.h"

using namespace engine;

TEST(FrameReport, WritesOneLinePerStretchWithMeanWorstAndDrawCalls) {
    FrameReport report(3);
    EXPECT_FALSE(report.Add({10, 40, 1000}));
    EXPECT_FALSE(report.Add({20, 60, 3000}));
    // The third frame completes the stretch: (10 + 20 + 30) / 3 = 20 ms, (40 + 60 + 50) / 3 = 50
    // draw calls and (1000 + 3000 + 2000) / 3 = 2000 triangles.
    auto line = report.Add({30, 50, 2000});
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "Frame report: 3 frames, work mean 20.00 ms, worst 30.00 ms, draw calls mean "
                     "50.0, max 60, triangles mean 2000");
    // The next stretch starts from nothing.
    EXPECT_FALSE(report.Add({5, 1, 1}));
    EXPECT_FALSE(report.Add({5, 1, 1}));
    line = report.Add({5, 1, 1});
    ASSERT_TRUE(line);
    // A worst time of 30 ms here would mean the first stretch had leaked in.
    EXPECT_NE(line->find("worst 5.00 ms"), std::string::npos) << *line;
}

TEST(FrameReport, StretchComesFromTheEnvironmentAndBadValuesTurnItOff) {
    const struct {
        const char* value;
        std::optional<int> frames;
    } cases[] = {{"120", 120},          {"1", 1},
                 {"", std::nullopt},    {"0", std::nullopt},
                 {"-5", std::nullopt},  {"12x", std::nullopt},
                 {"many", std::nullopt}};
    for (auto& c : cases) {
        setenv("TUOLUO_FRAME_REPORT", c.value, 1);
        EXPECT_EQ(FrameReport::FramesFromEnvironment(), c.frames) << "'" << c.value << "'";
    }
    // A variable that is absent is a separate case from the empty one above.
    unsetenv("TUOLUO_FRAME_REPORT");
    EXPECT_EQ(FrameReport::FramesFromEnvironment(), std::nullopt);
}
