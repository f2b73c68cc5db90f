// PNG files written and read without the window library: pixels and straight alpha survive a
// round trip, and failures name the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/RgbaImage.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    fs::path path;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "tuoluo-rgba-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

engine::RgbaImage Pattern(int w, int h) {
    engine::RgbaImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.At(x, y);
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
    std::string path = (s.path / "pattern.png").string();
    std::string error;
    ASSERT_TRUE(engine::SavePng(img, path, &error)) << error;
    engine::RgbaImage back;
    ASSERT_TRUE(engine::LoadImageFile(path, &back, &error)) << error;
    EXPECT_EQ(back.width, 17);
    EXPECT_EQ(back.height, 9);
    EXPECT_EQ(back.pixels, img.pixels);
}

TEST(RgbaImage, FailuresNameTheFile) {
    Scratch s;
    std::string text = (s.path / "notes.png").string();
    std::ofstream(text) << "not a picture";
    struct Case {
        const char* label;
        std::string path;
        bool save; // else load
        engine::RgbaImage image;
    };
    std::vector<Case> cases = {
        {"save into a missing folder", (s.path / "missing" / "a.png").string(), true,
         Pattern(2, 2)},
        {"save an empty image", (s.path / "empty.png").string(), true, engine::RgbaImage()},
        {"load a missing file", (s.path / "none.png").string(), false, {}},
        {"load a text file", text, false, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        engine::RgbaImage read;
        bool ok = c.save ? engine::SavePng(c.image, c.path, &error)
                         : engine::LoadImageFile(c.path, &read, &error);
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        if (c.save) EXPECT_FALSE(fs::exists(c.path));
    }
}
