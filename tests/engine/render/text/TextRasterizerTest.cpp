/*
 * Renders and measures short texts, then judges them by pixels and widths, so it needs no
 * reference images. A request goes through the shared rasterizer to give either metrics or an
 * image; helpers then reduce an image to the box and count of its inked pixels. Limits are
 * inequalities or ratios, because exact widths depend on the fonts installed. Texts in eight
 * languages come from a fixture file, and their images are joined into one PNG for a person to
 * look at. The check on which font files were read uses its own rasterizer, since the shared one
 * has a history.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/render/text/TextRasterizer.h"

using namespace engine;

namespace {

// The sides are inclusive. They start inside out, so the first inked pixel sets all four; with no
// ink, pixels stays 0 and right and bottom stay -1.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int pixels = 0;
};

// Scans columns x0 up to but not including x1; a negative x1 means the image width. Alpha of 96 or
// less counts as no ink, which keeps faint smoothed edges from widening the box.
Ink InkOf(const RgbaImage& img, int x0 = 0, int x1 = -1) {
    Ink ink;
    if (x1 < 0) x1 = img.width;
    for (int y = 0; y < img.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (img.At(x, y)[3] > 96) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.pixels;
            }
    return ink;
}

// A failed render is reported with its error text but does not stop the test, so the caller still
// gets an image to work on.
RgbaImage Render(TextRequest r) {
    RgbaImage img;
    std::string error;
    EXPECT_TRUE(TextRasterizer::Shared().Render(r, &img, nullptr, &error)) << error;
    return img;
}

TextRequest Req(std::string text, int size = 36) {
    TextRequest r;
    r.text = std::move(text);
    r.fontSize = size;
    return r;
}

// Measures at the default 36 px with tags being read, so markup in the text changes the style and
// does not add its own characters to the width.
int Width(const std::string& text) {
    return TextRasterizer::Shared().Measure(Req(text)).size.x;
}

// A line is a code, a tab and the text; lines without a tab are skipped. A file that can't be
// opened gives an empty list, which the count of 8 in the test then catches.
std::vector<std::pair<std::string, std::string>> EightLanguages() {
    std::ifstream in(std::string(TUOLUO_SOURCE_DIR) + "/tests/fixtures/text/EightLanguages.txt");
    std::vector<std::pair<std::string, std::string>> out;
    std::string line;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        if (tab != std::string::npos) out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return out;
}

} // namespace

TEST(TextRasterizer, EightLanguagesHaveEveryGlyphAndInk) {
    auto langs = EightLanguages();
    ASSERT_EQ(langs.size(), 8u);
    std::vector<RgbaImage> images;
    int width = 0, height = 0;
    for (auto& [code, text] : langs) {
        SCOPED_TRACE(code);
        TextMetrics m;
        RgbaImage img;
        ASSERT_TRUE(TextRasterizer::Shared().Render(Req(text), &img, &m));
        EXPECT_EQ(m.missingGlyphs, 0);
        EXPECT_EQ(m.lineCount, 1);
        EXPECT_GT(InkOf(img).pixels, 200);
        // The sheet gets the width of the widest line and the sum of the heights, so the images
        // can be stacked without clipping.
        width = std::max(width, img.width);
        height += img.height;
        images.push_back(std::move(img));
    }
    // Kept for a look: every line should read as its language.
    RgbaImage sheet(width, height);
    int y = 0;
    for (auto& img : images) {
        for (int r = 0; r < img.height; ++r)
            for (int x = 0; x < img.width; ++x) {
                uint8_t* d = sheet.At(x, y + r);
                const uint8_t* s = img.At(x, r);
                // Multiplying by alpha lays the text over black: 255 at alpha 128 becomes 128. The
                // sheet's own alpha is then set to opaque.
                for (int k = 0; k < 3; ++k)
                    d[k] = uint8_t(s[k] * s[3] / 255);
                d[3] = 255;
            }
        y += img.height;
    }
    std::filesystem::create_directories(std::string(TUOLUO_BINARY_DIR) + "/test-artifacts");
    EXPECT_TRUE(SavePng(sheet, std::string(TUOLUO_BINARY_DIR) +
                                   "/test-artifacts/text_eight_languages.png"));
}

TEST(TextRasterizer, DevanagariConjunctsAreShaped) {
    // Shaped, a consonant cluster is one narrower glyph than its parts drawn apart.
    struct Case {
        const char* cluster;
        const char* halfForm;
        const char* second;
    };
    // The half form ends in a virama, the sign that removes the vowel. If the parts measure 20 +
    // 20, the cluster must stay under 34; unshaped text would come out near 40.
    for (Case c : std::vector<Case>{{"क्ष", "क्", "ष"}, {"त्र", "त्", "र"}, {"ट्टू", "ट्", "टू"}}) {
        SCOPED_TRACE(c.cluster);
        EXPECT_LT(Width(c.cluster), 0.85 * (Width(c.halfForm) + Width(c.second)));
    }
    // A vowel sign joins its consonant: no dotted circle, so no extra width.
    EXPECT_LT(Width("कि"), Width("क") + Width("ि") * 0.6);
}

TEST(TextRasterizer, VietnameseMarksStackAboveEachOther) {
    // Decomposed marks need mark-on-mark positioning: each one raises the top of the ink.
    Ink a = InkOf(Render(Req("A", 64)));
    // U+0302 is a combining circumflex and U+0303 a combining tilde. Rows count downwards, so a
    // higher mark means a smaller top.
    Ink one = InkOf(Render(Req("A\u0302", 64)));
    Ink two = InkOf(Render(Req("A\u0302\u0303", 64)));
    EXPECT_LT(one.top, a.top);
    // Marks drawn over each other would leave both tops nearly equal, hence the margin of three
    // pixels. The unchanged bottom shows that the letter itself did not shift.
    EXPECT_LT(two.top, one.top - 3);
    EXPECT_EQ(two.bottom, a.bottom);
    EXPECT_EQ(TextRasterizer::Shared().Measure(Req("Đấu trường ngỗng")).missingGlyphs, 0);
}

TEST(TextRasterizer, WrapsAtSpacesAndBetweenCjkCharacters) {
    struct Case {
        const char* text;
        int wrap;
        int minLines;
    };
    // The Chinese line has no spaces, so it can reach three lines only by breaking between
    // characters. The line counts are lower bounds because glyph widths vary with the font.
    for (Case c : std::vector<Case>{{"one two three four five six seven", 200, 3},
                                    {"欢迎来到陀螺竞技场准备战斗欢迎来到陀螺", 200, 3},
                                    {"लट्टू के अखाड़े में स्वागत है क्षत्रिय", 160, 3}}) {
        SCOPED_TRACE(c.text);
        TextRequest r = Req(c.text);
        r.wrapWidth = c.wrap;
        TextMetrics m = TextRasterizer::Shared().Measure(r);
        EXPECT_GE(m.lineCount, c.minLines);
        EXPECT_LE(m.size.x, c.wrap);
        EXPECT_EQ(m.size.y, m.lineCount * m.lineHeight);
    }
    // The empty line between the two breaks counts too: a, nothing, b.
    TextRequest lines = Req("a\n\nb");
    EXPECT_EQ(TextRasterizer::Shared().Measure(lines).lineCount, 3);
    TextRequest longWord = Req("Supercalifragilistic");
    longWord.wrapWidth = 50; // one word wider than the box stays whole
    EXPECT_EQ(TextRasterizer::Shared().Measure(longWord).lineCount, 1);
}

TEST(TextRasterizer, RichTextColoursAndTags) {
    RgbaImage img = Render(Req("<color=#FF0000>RRRR</color>WWWW"));
    // Measured alone, the four red letters give the column where white must begin.
    int half = Width("RRRR");
    int red = 0, white = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.At(x, y);
            // Smoothed edge pixels are skipped, leaving those that are nearly opaque for the
            // colour tests.
            if (p[3] < 200) continue;
            // A pixel on the wrong side costs 1000, so strays can't hide among good ones: 600
            // right and one wrong give -400, well below the 50 required.
            if (p[0] > 200 && p[1] < 60 && p[2] < 60) red += x < half ? 1 : -1000;
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) white += x >= half ? 1 : -1000;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 50);

    EXPECT_EQ(StripRichText("<color=red>a</color><b>b</b><i>c</i><size=40>d</size>"), "abcd");
    // An unknown tag, a closing tag without its opener and a colour that can't be parsed remain as
    // plain text.
    EXPECT_EQ(StripRichText("<foo>x</foo> </color> <color=nonsense>y"),
              "<foo>x</foo> </color> <color=nonsense>y");
    EXPECT_EQ(StripRichText("1 < 2 > 0"), "1 < 2 > 0");
    TextRequest plain = Req("<b>x</b>");
    // With tags off, the eight characters of the markup are drawn as they are, which must be wider
    // than three x's.
    plain.richText = false;
    EXPECT_GT(TextRasterizer::Shared().Measure(plain).size.x, Width("x") * 3);
    EXPECT_GT(Width("<b>bold words</b>"), Width("bold words"));
    EXPECT_GT(TextRasterizer::Shared().Measure(Req("<size=72>big</size>")).size.y,
              TextRasterizer::Shared().Measure(Req("big")).size.y);
}

TEST(TextRasterizer, CentreAlignmentCentresEachLine) {
    TextRequest r = Req("a much longer first line\nshort");
    r.align = TextAlign::Center;
    RgbaImage img = Render(r);
    TextMetrics m = TextRasterizer::Shared().Measure(r);
    // Ink of the second line only.
    RgbaImage second(img.width, img.height - m.lineHeight);
    // Rows are copied from one line height down, so the long first line can't set the ink box.
    for (int y = 0; y < second.height; ++y)
        for (int x = 0; x < img.width; ++x)
            std::copy_n(img.At(x, y + m.lineHeight), 4, second.At(x, y));
    Ink ink = InkOf(second);
    // right is inclusive, hence the extra 1: in a 300 px image, ink from 100 to 199 leaves 100 on
    // both sides.
    int leftGap = ink.left, rightGap = img.width - 1 - ink.right;
    EXPECT_NEAR(leftGap, rightGap, 3);
    // Equal gaps alone would also fit a line filling the image; this shows that the line is short
    // and was moved in.
    EXPECT_GT(leftGap, 40);
}

TEST(TextRasterizer, BadInputStillRenders) {
    // The bytes FF and FE never occur in UTF-8, and E4 BD is a three-byte character cut short. The
    // readable words around them must still be drawn.
    RgbaImage img = Render(Req("ok \xFF\xFE broken \xE4\xBD"));
    EXPECT_GT(InkOf(img).pixels, 100);
    EXPECT_TRUE(Render(Req("")).empty());

    TextRequest custom = Req("fallback");
    // A hundred equal bytes are not a font, so the text has to be drawn from another one.
    custom.fontData = std::make_shared<std::vector<uint8_t>>(100, uint8_t(7));
    EXPECT_GT(InkOf(Render(custom)).pixels, 100);
}

TEST(TextRasterizer, SpansDrawAsGivenWithoutReadingTags) {
    TextRequest r;
    // The text field stays unset; what is drawn comes from the two spans, each in its own colour.
    r.spans = {{"<b>", Color::red(), 0, false, false}, {"big", Color::green(), 60, true, false}};
    TextMetrics m = TextRasterizer::Shared().Measure(r);
    TextRequest asText = Req("<b>big");
    asText.richText = false;
    EXPECT_GT(m.size.x, Width("x") * 3);                                  // the tag shows
    EXPECT_GT(m.size.y, TextRasterizer::Shared().Measure(asText).size.y); // the 60 px span
    RgbaImage img = Render(r);
    int red = 0, green = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.At(x, y);
            if (p[3] > 200 && p[0] > 200 && p[1] < 50) ++red;
            if (p[3] > 200 && p[1] > 200 && p[0] < 50) ++green;
        }
    EXPECT_GT(red, 30);
    EXPECT_GT(green, 100);
}

TEST(TextRasterizer, ReadsAFallbackFontOnlyWhenTextNeedsIt) {
    // Earlier tests may have made the shared rasterizer read fonts, so a new one is needed to see
    // an empty list.
    TextRasterizer fresh;
    auto chain = fresh.fontFiles();
    ASSERT_FALSE(chain.empty());
    EXPECT_TRUE(fresh.fontFilesRead().empty()) << "no text drawn yet";
    auto isCjkFallback = [](const std::string& path) {
        return path.find("DroidSansFallback") != std::string::npos;
    };
    bool chainHasCjk = std::any_of(chain.begin(), chain.end(), isCjkFallback);

    RgbaImage img;
    ASSERT_TRUE(fresh.Render(Req("Play"), &img));
    auto read = fresh.fontFilesRead();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0], chain[0]);

    // Skipping this late keeps the Latin checks above in force on machines without the CJK font.
    if (!chainHasCjk) GTEST_SKIP() << "no CJK fallback font installed";
    TextMetrics m;
    ASSERT_TRUE(fresh.Render(Req("开始"), &img, &m));
    EXPECT_EQ(m.missingGlyphs, 0);
    read = fresh.fontFilesRead();
    EXPECT_TRUE(std::any_of(read.begin(), read.end(), isCjkFallback));
}
