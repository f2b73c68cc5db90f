/*
 * Covers the 2D assets: texture pixels, sprite rectangles and their texture coordinates, lookup by
 * name or by category and label, and font metrics. Most lookups here use sprites without a
 * texture, since identity is all they compare. The font test swaps a provider shared by the whole
 * class and puts it back.
 */
#include <gtest/gtest.h>

#include "engine/assets/Font.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteLibrary.h"
#include "engine/assets/Texture2D.h"

using namespace engine;

TEST(Texture2D, KeepsPixelsAndRejectsWrongSizes) {
    Texture2D t("t", 2, 3);
    // 2 x 3 pixels of four bytes each.
    EXPECT_EQ(t.pixels().size(), 24u);
    EXPECT_EQ(t.GetPixel(1, 2), Color::clear());
    uint64_t v = t.version;
    t.SetPixel(1, 2, Color::red());
    EXPECT_EQ(t.GetPixel(1, 2), Color::red());
    EXPECT_GT(t.version, v);
    EXPECT_EQ(t.GetPixel(5, 5), Color::clear()); // outside
    // Five bytes instead of 24: the call must fail and leave the old pixels in place.
    EXPECT_FALSE(t.SetPixels(std::vector<uint8_t>(5)));
    EXPECT_EQ(t.GetPixel(1, 2), Color::red());
    EXPECT_EQ(Texture2D::whiteTexture()->GetPixel(3, 3), Color::white());
}

TEST(Sprite, TextureCoordinatesFollowItsRectAndBorder) {
    auto tex = std::make_shared<Texture2D>("atlas", 200, 100);
    auto s = Sprite::Create(tex, {50, 0, 100, 50}, {0.5f, 0.5f}, 100, {10, 5, 10, 5});
    // The rect spans x 50 to 150 of 200 and y 0 to 50 of 100. The border moves the inner edges to
    // 60, 5, 140 and 45 pixels, giving 0.3, 0.05, 0.7 and 0.45. At 100 pixels per unit the size is
    // 1 by 0.5.
    EXPECT_EQ(s->GetOuterUV(), glm::vec4(0.25f, 0, 0.75f, 0.5f));
    EXPECT_EQ(s->GetInnerUV(), glm::vec4(0.3f, 0.05f, 0.7f, 0.45f));
    EXPECT_EQ(s->boundsSize(), glm::vec2(1, 0.5f));
    EXPECT_TRUE(s->hasBorder());
    // Without a rect the sprite covers the texture.
    EXPECT_EQ(Sprite::Create(tex)->rect, Rect(0, 0, 200, 100));
    EXPECT_EQ(Sprite().GetOuterUV(), glm::vec4(0));
}

TEST(SpriteAtlas, FindsSpritesByName) {
    SpriteAtlas atlas;
    auto a = Sprite::Create(nullptr);
    a->name = "coin";
    auto b = Sprite::Create(nullptr);
    b->name = "star";
    atlas.sprites = {a, b};
    EXPECT_EQ(atlas.GetSprite("star"), b);
    EXPECT_EQ(atlas.GetSprite("gem"), nullptr);
    EXPECT_TRUE(atlas.CanBindTo(*a));
    EXPECT_FALSE(atlas.CanBindTo(Sprite()));
}

TEST(SpriteLibraryAsset, FilesSpritesUnderCategoriesAndLabels) {
    SpriteLibraryAsset lib;
    auto cn = Sprite::Create(nullptr), us = Sprite::Create(nullptr), us2 = Sprite::Create(nullptr);
    lib.AddCategoryLabel(cn, "Flag", "CN");
    lib.AddCategoryLabel(us, "Flag", "US");
    lib.AddCategoryLabel(cn, "Head", "1");
    lib.AddCategoryLabel(us2, "Flag", "US"); // replaces
    EXPECT_EQ(lib.GetCategoryNames(), (std::vector<std::string>{"Flag", "Head"}));
    EXPECT_EQ(lib.GetCategoryLabelNames("Flag"), (std::vector<std::string>{"CN", "US"}));
    EXPECT_EQ(lib.GetSprite("Flag", "US"), us2);
    EXPECT_EQ(lib.GetSprite("Flag", "FR"), nullptr);
    EXPECT_EQ(lib.GetSprite("Nope", "CN"), nullptr);
    // "1" was the last label under Head, so the category itself must go too.
    lib.RemoveCategoryLabel("Head", "1");
    EXPECT_EQ(lib.GetCategoryNames(), (std::vector<std::string>{"Flag"}));
}

TEST(Font, EstimatesWidthsUntilAProviderMeasures) {
    Font f("Body", {"Noto Sans"});
    const auto& m = f.metrics();
    // With no provider set, a Chinese character is estimated at the full font size and a Latin
    // letter at less.
    EXPECT_FLOAT_EQ(m.Advance(U'中', 40, FontStyle::Normal), 40);
    EXPECT_FLOAT_EQ(m.Advance(0x0301, 40, FontStyle::Normal), 0); // combining accent
    EXPECT_LT(m.Advance(U'a', 40, FontStyle::Normal), m.Advance(U'中', 40, FontStyle::Normal));
    EXPECT_GT(m.LineHeight(40), 40);

    // Returns the size for every measure, so 'a' at 30 gives exactly 30, which the narrower
    // estimate would not.
    struct Fixed : FontMetrics {
        float Advance(char32_t, int size, FontStyle) const override { return float(size); }
        float LineHeight(int size) const override { return float(size); }
        float Ascent(int size) const override { return float(size); }
    };
    Font::SetMetricsProvider([](const Font&) { return std::make_shared<Fixed>(); });
    Font g("Title", {"Noto Sans"});
    EXPECT_FLOAT_EQ(g.metrics().Advance(U'a', 30, FontStyle::Normal), 30);
    // The provider is static, so one left set would reach later tests in the same process.
    Font::SetMetricsProvider(nullptr);
}
