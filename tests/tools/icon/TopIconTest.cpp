/*
 * Checks the drawn icon by sampling single pixels instead of comparing it with a stored picture:
 * transparency at several sizes, colours of the top and the background, the minimum size, and a
 * round trip through a PNG file.
 */
#include "tools/icon/TopIcon.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Takes a point as fractions of the image. Scaling by the size minus one keeps 1 on the last
// pixel: at 256 wide, 0.5 gives column 127 and 1 gives 255.
int Alpha(const engine::RgbaImage& image, double fx, double fy) {
    return image.At(int(fx * (image.width - 1)), int(fy * (image.height - 1)))[3];
}

TEST(TopIcon, IsOpaqueInsideAndClearInTheCornersAtEverySize) {
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        engine::RgbaImage image = icon::DrawTopIcon(size);
        ASSERT_EQ(image.width, size);
        ASSERT_EQ(image.height, size);
        EXPECT_EQ(Alpha(image, 0, 0), 0);
        EXPECT_EQ(Alpha(image, 1, 1), 0);
        EXPECT_EQ(Alpha(image, 0.5, 0.5), 255);
        EXPECT_EQ(Alpha(image, 0.5, 0.1), 255);
    }
}

TEST(TopIcon, DrawsTheTopInFrontOfTheBackground) {
    engine::RgbaImage image = icon::DrawTopIcon(256);
    // The body is the primary amber, the corners of the square the deep background.
    engine::Color body = image.ColorAt(128, 110);
    engine::Color back = image.ColorAt(40, 128);
    EXPECT_GT(body.r, 0.8f);
    EXPECT_GT(body.r, body.b + 0.4f);
    EXPECT_LT(back.r, 0.2f);
    EXPECT_LT(back.g, 0.2f);
}

TEST(TopIcon, SizesBelowTheSmallestAreRaised) {
    EXPECT_EQ(icon::DrawTopIcon(1).width, 16);
}

TEST(TopIcon, SavesAsAPngThatReadsBack) {
    // The process id in the name keeps test runs going on at the same time from overwriting each
    // other's file.
    auto path = std::filesystem::temp_directory_path() /
                ("tuoluo-icon-" + std::to_string(::getpid()) + ".png");
    engine::RgbaImage drawn = icon::DrawTopIcon(64);
    ASSERT_TRUE(engine::SavePng(drawn, path.string()));
    engine::RgbaImage read;
    ASSERT_TRUE(engine::LoadImageFile(path.string(), &read));
    std::filesystem::remove(path);
    EXPECT_EQ(read.width, 64);
    EXPECT_EQ(read.pixels, drawn.pixels);
}

} // namespace
