/*
 * Packs a sound, pictures, a sprite library and a font into one in-memory bundle and checks that
 * each loads as its media type with the right contents. MediaBundle is the shared good input and
 * is built anew by each test that uses it; the last test writes its own bundle of broken entries.
 * The pictures come from a fixture file in the source tree, while the sound is generated in code.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleWriter.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteLibrary.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Debug.h"

using namespace engine;

namespace {

// Opened as binary so that no platform translates line endings inside the PNG. A missing file
// gives an empty string without an error here and shows up later as a picture that does not load.
std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(TUOLUO_SOURCE_DIR) + "/tests/engine/assets/fixtures/" + name,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// 800 mono samples at 8000 per second make 0.1 seconds, the length the clip test expects.
std::string ClipBytes() {
    auto clip = AudioClip::FromSamples("x", std::vector<float>(800, 0.25f), 1, 8000);
    return {clip->bytes().begin(), clip->bytes().end()};
}

// The "flags" picture is 4 by 2 pixels and is cut into two 2 by 2 sprites side by side, the second
// starting at x = 2. The "plain" entry uses the same picture without a sprite list. The library
// refers to the sprites by name, so renaming one means changing its "sprites" entry, "subAssets"
// and the library together.
std::shared_ptr<AssetBundle> MediaBundle() {
    AssetBundleWriter w("game/image");
    w.Add("hit", "image/hit.wav", AudioClip::kKind, ClipBytes());
    w.Add("flags", "image/flags.png", Texture2D::kKind, Fixture("redtop4x2.png"),
          {{"filterMode", "Point"},
           {"sprites",
            {{{"name", "flag_cn"}, {"rect", {0, 0, 2, 2}}, {"pivot", {0, 0}}},
             {{"name", "flag_ru"}, {"rect", {2, 0, 2, 2}}, {"border", {1, 0, 0, 0}}}}},
           {"subAssets", {"flag_cn", "flag_ru"}}});
    w.Add("plain", "image/plain.png", Texture2D::kKind, Fixture("redtop4x2.png"));
    w.Add("Flags", "image/Flags.spritelib.json", SpriteLibraryAsset::kKind,
          R"({"categories": [{"name": "Flag", "entries": [{"label": "CN", "sprite": "flag_cn"},
                                                         {"label": "RU", "sprite": "flag_ru"}]}]})");
    w.Add("Title", "image/Title.font.json", Font::kKind,
          R"({"families": ["Noto Sans"], "size": 48})");
    std::string error;
    auto b = AssetBundle::LoadFromMemory(w.Finish(), "game/image.zyph", &error);
    EXPECT_TRUE(b) << error;
    return b;
}

} // namespace

TEST(MediaKinds, ClipsKeepTheirFileImageAndLength) {
    auto b = MediaBundle();
    auto clip = b->LoadAsset<AudioClip>("hit");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "hit");
    EXPECT_EQ(clip->samples(), 800);
    EXPECT_DOUBLE_EQ(clip->length(), 0.1);
}

// Row 0 is the bottom of the picture, so y = 1 reads the red top row of this two-row image.
TEST(MediaKinds, TexturesDecodeBottomRowFirstWithTheirSprites) {
    auto b = MediaBundle();
    auto tex = b->LoadAsset<Texture2D>("flags");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 4);
    EXPECT_EQ(tex->height(), 2);
    EXPECT_EQ(tex->filterMode, FilterMode::Point);
    EXPECT_EQ(tex->GetPixel(0, 0), Color(0, 0, 1, 1)); // the picture's bottom row is blue
    EXPECT_EQ(tex->GetPixel(0, 1), Color(1, 0, 0, 1));

    auto ru = b->LoadAsset<Sprite>("FLAG_RU");
    ASSERT_TRUE(ru);
    // The sprite points at the texture object already loaded; the picture is not decoded into a
    // second one for it.
    EXPECT_EQ(ru->texture, tex);
    EXPECT_FLOAT_EQ(ru->rect.x, 2);
    EXPECT_EQ(ru->border, glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(b->LoadAssetWithSubAssets<Sprite>("flags").size(), 2u);

    // A picture without a sprite list is one sprite of its own name.
    auto plain = b->LoadAsset<Sprite>("plain");
    ASSERT_TRUE(plain);
    EXPECT_FLOAT_EQ(plain->rect.width, 4);
}

TEST(MediaKinds, SpriteLibrariesFileSpritesOfTheBundle) {
    auto b = MediaBundle();
    auto lib = b->LoadAsset<SpriteLibraryAsset>("Flags");
    ASSERT_TRUE(lib);
    // Compares pointers, so the library must hold the bundle's own sprite and not a copy.
    EXPECT_EQ(lib->GetSprite("Flag", "CN"), b->LoadAsset<Sprite>("flag_cn"));
    EXPECT_EQ(lib->GetCategoryLabelNames("Flag"), (std::vector<std::string>{"CN", "RU"}));
}

TEST(MediaKinds, FontsNameTheirFamilies) {
    // The bundle is a temporary that is gone after this statement, so the font must stay usable
    // without it.
    auto font = MediaBundle()->LoadAsset<Font>("title");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->fontNames, std::vector<std::string>{"Noto Sans"});
    EXPECT_EQ(font->fontSize, 48);
}

// Each entry breaks at a different point: "noise" and "pic" are not valid media, "cut" is a good 4
// by 2 picture with an 8 by 8 sprite, and "lib" names a sprite that the bundle does not have. The
// bundle still opens, and each failure appears only when its asset is loaded.
TEST(MediaKinds, DamagedMediaIsAnErrorNamingTheAsset) {
    AssetBundleWriter w("game/bad");
    w.Add("noise", "bad/noise.wav", AudioClip::kKind, "RIFF junk");
    w.Add("pic", "bad/pic.png", Texture2D::kKind, "not a png");
    w.Add("cut", "bad/cut.png", Texture2D::kKind, Fixture("redtop4x2.png"),
          {{"sprites", {{{"name", "big"}, {"rect", {0, 0, 8, 8}}}}}});
    w.Add("lib", "bad/lib.spritelib.json", SpriteLibraryAsset::kKind,
          R"({"categories": [{"name": "A", "entries": [{"label": "x", "sprite": "missing"}]}]})");
    LogCapture log;
    auto b = AssetBundle::LoadFromMemory(w.Finish(), "game/bad.zyph");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->LoadAsset("noise"));
    EXPECT_FALSE(b->LoadAsset("pic"));
    EXPECT_FALSE(b->LoadAsset("cut"));
    EXPECT_FALSE(b->LoadAsset("lib"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "game/bad.zyph:bad/noise.wav"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "game/bad.zyph:bad/pic.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the sprite 'big' lies outside the picture"));
    // The message gives category and label as A/x, which leads to the faulty entry in a library
    // with many.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sprite 'missing' of A/x not found"));
}
