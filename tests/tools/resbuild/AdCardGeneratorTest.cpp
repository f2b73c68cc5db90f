// The house-ad cards: a PNG picture per card, the same bytes every time, clear errors.
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "tools/resbuild/generators/Generators.h"

using namespace resbuild;

TEST(AdCardGenerator, EachCardIsASquarePngMadeTheSameWayEveryTime) {
    const Generator* card = Generators::Find("adcard");
    ASSERT_NE(card, nullptr);
    for (const char* name : {"top", "arena", "tip"}) {
        SCOPED_TRACE(name);
        GeneratorInput in{name, {{"generator", "adcard"}, {"card", name}, {"size", 128}}, "x"};
        std::vector<GeneratedAsset> out, again;
        std::string error;
        ASSERT_TRUE((*card)(in, out, &error)) << error;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, "Texture2D");
        EXPECT_EQ(out[0].file, std::string(name) + ".png");
        const std::string& png = out[0].bytes;
        // The checks below read up to byte 23, so a shorter result has to stop the test here.
        ASSERT_GT(png.size(), 24u);
        // The first byte of a PNG signature is not a letter; the name starts at the second.
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // PNG stores numbers with the high byte first. The cast to uint8_t keeps a byte above 127
        // from being sign-extended into the other bits. The width sits at 16, after the 8 byte
        // signature and the chunk's length and type of 4 bytes each.
        auto be32 = [&](size_t at) {
            return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                   (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), 128u); // IHDR width
        EXPECT_EQ(be32(20), 128u); // and height
        ASSERT_TRUE((*card)(in, again, &error));
        EXPECT_EQ(again[0].bytes, png);
    }
}

TEST(AdCardGenerator, AnUnknownCardOrSizeIsRefused) {
    const Generator* card = Generators::Find("adcard");
    ASSERT_NE(card, nullptr);
    // Each entry pairs faulty settings with a piece of the expected message: an unknown card, a
    // size that is too small, and a number where a name belongs.
    const std::pair<nlohmann::json, const char*> bad[] = {
        {{{"card", "boat"}}, "must be \"top\", \"arena\" or \"tip\""},
        {{{"card", "top"}, {"size", 8}}, "size out of range"},
        {{{"card", 3}}, "bad adcard settings"},
    };
    for (auto& [params, message] : bad) {
        std::vector<GeneratedAsset> out;
        std::string error;
        EXPECT_FALSE((*card)({"x", params, "x.gen.json"}, out, &error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}
