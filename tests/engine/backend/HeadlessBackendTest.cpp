/*
 * Checks the backend that runs without a window: it sets the screen size, provides audio without a
 * device and registers no renderer. The other tests cover its speed on a manual clock and its
 * lifetime relative to the engine.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/audio/AudioSystem.h"
#include "engine/backend/Backend.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

TEST(HeadlessBackend, NoWindowNoRendererAndTheScreenSizeAsked) {
    TestEngine t;
    BackendOptions o;
    o.headless = true;
    o.width = 1080;
    o.height = 1920;
    auto backend = CreateBackend(o);
    ASSERT_TRUE(backend);
    EXPECT_TRUE(backend->headless());
    EXPECT_EQ(backend->drawableSize(), glm::ivec2(1080, 1920));
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_EQ(RenderSystem::Find(), nullptr);
    ASSERT_NE(AudioSystem::Find(), nullptr);
    EXPECT_EQ(AudioSystem::Find()->deviceName(), "none");
    EXPECT_FALSE(backend->ShouldQuit());
    // With nothing drawn there is no picture to save, so the call must return false and log an
    // error.
    EXPECT_FALSE(backend->SaveScreenshot("/tmp/never.png"));
    EXPECT_TRUE(t.log().Contains(LogLevel::Error, "the headless backend draws nothing"));
}

TEST(HeadlessBackend, ManualClockRunsFreeOfTheFrameCap) {
    TestEngine t;
    BackendOptions o;
    o.headless = true;
    o.frameCap = 10; // would hold a real clock to 100 ms a frame
    auto backend = CreateBackend(o);
    auto start = std::chrono::steady_clock::now();
    t.RunFrames(50);
    auto spent = std::chrono::steady_clock::now() - start;
    EXPECT_LT(spent, std::chrono::seconds(2)); // 50 capped frames would take 5 s
}

TEST(HeadlessBackend, BackendMayOutliveItsEngine) {
    // Declared outside the block so that the engine is destroyed first.
    std::unique_ptr<Backend> backend;
    {
        TestEngine t;
        backend = CreateBackend(true, 200, 300);
        t.RunFrames(2);
    }
    // The size must come from the backend itself, as the engine is gone. The reset then runs its
    // destructor in that same state.
    EXPECT_EQ(backend->drawableSize(), glm::ivec2(200, 300));
    backend.reset();
}
