/*
 * Checks how a quality level is chosen from a setting and the renderer name that the driver
 * reports. A table pairs settings and names with the expected level, and a second test feeds the
 * level names back in as settings.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderQuality.h"

using namespace engine;

TEST(RenderQuality, AutoPicksLowForSoftwareRasterisersAndHighForGpus) {
    struct Case {
        const char* setting;
        const char* renderer;
        RenderQuality expected;
    };
    // Some GPU drivers mention LLVM in their name too, as the long Radeon row does, so finding
    // that word alone must not count as software. Letter case must not matter in the setting or in
    // the name.
    const Case cases[] = {
        {"auto", "llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::Low},
        {"auto", "softpipe", RenderQuality::Low},
        {"auto", "Software Rasterizer", RenderQuality::Low},
        {"", "LLVMPIPE (LLVM 15.0.6, 128 bits)", RenderQuality::Low},
        {"auto", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", RenderQuality::High},
        {"auto", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", RenderQuality::High},
        {"", "unknown", RenderQuality::High},
        // A setting forces its level whatever the driver.
        {"high", "llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::High},
        {"HIGH", "softpipe", RenderQuality::High},
        {"low", "AMD Radeon RX 6600", RenderQuality::Low},
        {"Low", "Mesa Intel(R) UHD Graphics 620", RenderQuality::Low},
        // An unknown value chooses as "auto" does.
        {"ultra", "llvmpipe (LLVM 15.0.6, 256 bits)", RenderQuality::Low},
        {"1", "AMD Radeon RX 6600", RenderQuality::High},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " on " + c.renderer);
        EXPECT_EQ(ChooseRenderQuality(c.setting, c.renderer), c.expected);
    }
}

TEST(RenderQuality, NamesItsLevelsAsTheSettingSpellsThem) {
    EXPECT_STREQ(ToString(RenderQuality::High), "high");
    EXPECT_STREQ(ToString(RenderQuality::Low), "low");
    // Each renderer here would give the opposite level if left to choose, so only the spelled
    // setting can produce the result.
    EXPECT_EQ(ChooseRenderQuality(ToString(RenderQuality::Low), "AMD"), RenderQuality::Low);
    EXPECT_EQ(ChooseRenderQuality(ToString(RenderQuality::High), "llvmpipe"), RenderQuality::High);
}
