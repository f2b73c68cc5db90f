// Pictures decoded from bytes without the window library: PNG to exact pixels, and anything
// that is not a whole PNG or JPEG refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/net/ImageDecoder.h"
#include "engine/render/RgbaImage.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> PngBytes(const engine::RgbaImage& img) {
    std::string pattern = (fs::temp_directory_path() / "tuoluo-decode-XXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    std::string path = (dir / "p.png").string();
    EXPECT_TRUE(engine::SavePng(img, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    fs::remove_all(dir);
    return bytes;
}

} // namespace

TEST(ImageDecoder, PngDecodesToItsPixelsTopRowFirst) {
    engine::RgbaImage img(3, 2);
    img.At(0, 0)[0] = 255; // red, opaque, top left
    img.At(0, 0)[3] = 255;
    img.At(2, 1)[2] = 200; // blue, half clear, bottom right
    img.At(2, 1)[3] = 128;
    std::string error;
    auto decoded = engine::DecodeImage(PngBytes(img), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->rgba, img.pixels);
}

TEST(ImageDecoder, BytesThatAreNotAWholePngOrJpegAreRefused) {
    std::vector<uint8_t> png = PngBytes(engine::RgbaImage(8, 8));
    std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    // A TGA header has no signature: it must not "decode".
    std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4};
    std::vector<uint8_t> jpegStart = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'};
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"empty", {}, "no data"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
        {"tga", tga, "not a PNG or JPEG"},
        {"truncated png", truncated, "cannot decode image: "},
        {"jpeg header only", jpegStart, "cannot decode image: "},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_EQ(engine::DecodeImage(c.bytes, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
