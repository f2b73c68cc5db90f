// PNG files written and read without the window library: pixels and straight alpha survive a
// round trip, and failures name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/RgbaImage.h"

#include "tests/engine/core/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

using Scratch = engine::test::ScratchFolder;

// Fills an image with bytes that depend on the position, so that shifted rows or swapped channels
// show up in a comparison.
engine::RgbaImage Pattern(int w, int h) {
    engine::RgbaImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.At(x, y);
            // The cast keeps the low eight bits, so values wrap: x = 7 gives 259, stored as 3.
            p[0] = uint8_t(x * 37);
            p[1] = uint8_t(y * 53);
            p[2] = uint8_t(x ^ y);
            p[3] = uint8_t((x + y) * 29); // including fully clear pixels with colour in them
        }
    return img;
}

} // namespace

TEST(RgbaImage, PngRoundTripKeepsEveryPixelAndItsAlpha) {
    Scratch s;
    engine::RgbaImage img = Pattern(17, 9); // odd sizes: rows are not padded
    std::string path = (s / "pattern.png");
    std::string error;
    ASSERT_TRUE(engine::SavePng(img, path, &error)) << error;
    engine::RgbaImage back;
    ASSERT_TRUE(engine::LoadImageFile(path, &back, &error)) << error;
    EXPECT_EQ(back.width, 17);
    EXPECT_EQ(back.height, 9);
    // Compares the raw bytes, so colour altered by its alpha on the way would fail.
    EXPECT_EQ(back.pixels, img.pixels);
}

TEST(RgbaImage, FailuresNameTheFile) {
    Scratch s;
    std::string text = (s / "notes.png");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(text) << "not a picture";
    struct Case {
        const char* label;
        std::string path;
        bool save; // else load
        engine::RgbaImage image;
    };
    std::vector<Case> cases = {
        {"save into a missing folder", (s / "missing/a.png"), true, Pattern(2, 2)},
        {"save an empty image", (s / "empty.png"), true, engine::RgbaImage()},
        {"load a missing file", (s / "none.png"), false, {}},
        {"load a text file", text, false, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        engine::RgbaImage read;
        bool ok = c.save ? engine::SavePng(c.image, c.path, &error)
                         : engine::LoadImageFile(c.path, &read, &error);
        EXPECT_FALSE(ok);
        // Searching backwards from position 0 can match at the very start alone, so this checks
        // that the message begins with the path.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        // A failed save must leave no file behind, not even an empty one.
        if (c.save) EXPECT_FALSE(fs::exists(c.path));
    }
}
