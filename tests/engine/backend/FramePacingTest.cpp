/*
 * Checks that frame caps and vsync apply on a real clock and are dropped on a manual one, so that
 * simulated runs are not slowed to real time. The table tests the two decision functions without a
 * window; the last test opens one and asks SDL what it was given.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/backend/Backend.h"
#include "engine/backend/FramePacing.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

struct PacingCase {
    const char* name;
    bool realClock;
    int frameCap;
    bool vsync;
    int expectedCap;
    bool expectedVsync;
};

// GoogleTest finds this by argument lookup and shows the case's name instead of its raw bytes.
void PrintTo(const PacingCase& c, std::ostream* os) {
    *os << c.name;
}

class FramePacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(FramePacing, OnlyARealClockIsHeldBack) {
    const PacingCase& c = GetParam();
    RealClock real;
    ManualClock manual;
    // The cast gives both branches one type, as pointers to two different clock classes have no
    // common one.
    Engine engine(c.realClock ? static_cast<Clock*>(&real) : &manual);
    BackendOptions options;
    options.frameCap = c.frameCap;
    options.vsync = c.vsync;
    EXPECT_EQ(FrameCapFor(engine, options), c.expectedCap);
    EXPECT_EQ(VsyncFor(engine, options), c.expectedVsync);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePacing,
    ::testing::Values(PacingCase{"RealClockKeepsCapAndVsync", true, 60, true, 60, true},
                      PacingCase{"RealClockWithoutCap", true, 0, false, 0, false},
                      PacingCase{"RealClockNegativeCapIsNone", true, -5, true, 0, true},
                      PacingCase{"ManualClockRunsFree", false, 60, true, 0, false},
                      PacingCase{"ManualClockNoCapAsked", false, 0, false, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SdlBackendPacing, AWindowOnAManualClockSwapsWithoutWaitingForVsync) {
    TestEngine t; // manual clock, as --fixed-dt runs
    BackendOptions o;
    o.vsync = true;
    o.frameCap = 60;
    std::string why;
    auto backend = CreateBackend(o, &why);
    // A machine without a display skips the test instead of failing it.
    if (!backend) GTEST_SKIP() << "no window can open here (" << why << ")";
    // Zero means swaps do not wait for the display, although vsync was asked for.
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

} // namespace
