// The "atlas" generator: pictures drawn from shape descriptors, packed into one sheet with a
// sprite library, and the game's own head and flag atlas with its fixed nation ids.
#include <gtest/gtest.h>

#include <map>

#include "engine/net/ImageDecoder.h"
#include "tests/tools/resbuild/ContentFixture.h"
#include "tools/resbuild/generators/Generators.h"

using namespace resbuild;
using resbuild::test::Slurp;

namespace {

// One generated atlas, read back from the generator's output so that tests can look up a sprite's
// rectangle by name and then its pixels.
struct Sheet {
    std::shared_ptr<engine::DecodedImage> image;
    nlohmann::json sprites; // meta "sprites"
    nlohmann::json library; // the sprite library's JSON
};

// Runs the generator and unpacks its two assets, the sheet first and the library second. False
// means the generator refused the settings, with its reason in error and the sheet left untouched;
// a wrong output shape is reported as a test failure instead.
bool RunAtlas(const nlohmann::json& params, Sheet* sheet, std::string* error) {
    std::vector<GeneratedAsset> out;
    GeneratorInput in{"image_atlas", params, "image_atlas.gen.json"};
    if (!(*Generators::Find("atlas"))(in, out, error)) return false;
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, "Texture2D");
    EXPECT_EQ(out[0].file, "image_atlas_sheet.png");
    EXPECT_EQ(out[1].kind, "SpriteLibrary");
    EXPECT_EQ(out[1].name, "image_atlas");
    std::string why;
    // The span only views the PNG bytes held in out, so decoding has to happen before this
    // function returns.
    sheet->image = engine::DecodeImage(
        std::span(reinterpret_cast<const uint8_t*>(out[0].bytes.data()), out[0].bytes.size()), why);
    EXPECT_TRUE(sheet->image) << why;
    sheet->sprites = out[0].meta["sprites"];
    sheet->library = nlohmann::json::parse(out[1].bytes);
    return true;
}

// The colour at the point FX, FY (0..1 from the top-left) of the sprite NAME.
std::array<int, 4> At(const Sheet& s, const std::string& name, float fx, float fy) {
    for (auto& sp : s.sprites)
        if (sp["name"] == name) {
            // The rectangle is x, y, width, height, with y counted from the bottom of the sheet,
            // while the decoded rows start at the top.
            auto r = sp["rect"];
            int x = r[0].get<int>() + int(fx * (r[2].get<float>() - 1));
            // Turns the bottom-based y into the sprite's top row. On a sheet 64 high, y = 10 and
            // height 20 give row 34, and FY = 1 then reaches row 53, the sprite's last.
            int top = s.image->height - r[1].get<int>() - r[3].get<int>();
            int y = top + int(fy * (r[3].get<float>() - 1));
            // Rows follow each other without gaps at four bytes per pixel, so the offset is the
            // pixel's index times 4.
            const uint8_t* p = s.image->rgba.data() + (size_t(y) * s.image->width + x) * 4;
            return {p[0], p[1], p[2], p[3]};
        }
    ADD_FAILURE() << "no sprite " << name;
    return {};
}

// Allows each colour channel to be off by up to 8, and also asks for a nearly opaque pixel, so a
// clear pixel of the right colour does not count.
bool Near(std::array<int, 4> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 8) return false;
    return got[3] > 247;
}

} // namespace

TEST(AtlasGenerator, DrawsEachItemIntoItsSpriteAndFilesItUnderItsLabel) {
    // Three small sprites on a 64 x 64 sheet cover horizontal bands, weighted vertical bands and a
    // disc. Only the first category has a label pattern, so the second shows what the default
    // label is.
    nlohmann::json params = nlohmann::json::parse(R"({
        "generator": "atlas", "size": [64, 64], "padding": 1,
        "categories": [
          {"name": "nation", "label": "flag_{id}", "cell": [30, 20], "items": [
            {"id": 7, "shapes": [{"h": ["#FF0000", "#0000FF"]}]},
            {"id": 9, "shapes": [{"v": ["#00FF00", "#FFFFFF"], "weights": [3, 1]}]}]},
          {"name": "headimage", "cell": [20, 20], "items": [
            {"id": 0, "shapes": [{"disc": [0.5, 0.5, 0.5], "color": "#FFFF00"}]}]}]})");
    Sheet s;
    std::string error;
    ASSERT_TRUE(RunAtlas(params, &s, &error)) << error;
    EXPECT_TRUE(Near(At(s, "nation_7", 0.5f, 0.1f), {255, 0, 0}));
    EXPECT_TRUE(Near(At(s, "nation_7", 0.5f, 0.9f), {0, 0, 255}));
    // Weights of 3 and 1 put the edge at three quarters of the width, 22.5 of 30 columns. 0.7
    // samples column 20, still green, and 0.9 samples column 26, which is white.
    EXPECT_TRUE(Near(At(s, "nation_9", 0.7f, 0.5f), {0, 255, 0}));
    EXPECT_TRUE(Near(At(s, "nation_9", 0.9f, 0.5f), {255, 255, 255}));
    EXPECT_TRUE(Near(At(s, "headimage_0", 0.5f, 0.5f), {255, 255, 0}));
    EXPECT_EQ(At(s, "headimage_0", 0.0f, 0.0f)[3], 0) << "outside the disc stays clear";
    // Entries keep the order of the items, and {id} in the pattern is replaced by the item's id.
    // The sprite name is built from category and id and does not follow the label.
    EXPECT_EQ(s.library["categories"][0]["entries"][1]["label"], "flag_9");
    EXPECT_EQ(s.library["categories"][0]["entries"][1]["sprite"], "nation_9");
    // Without a pattern the label is the bare id as text.
    EXPECT_EQ(s.library["categories"][1]["entries"][0]["label"], "0");

    Sheet again;
    ASSERT_TRUE(RunAtlas(params, &again, &error));
    // This compares decoded pixels, not the bytes of the PNG.
    EXPECT_EQ(again.image->rgba, s.image->rgba) << "the same settings give the same picture";
}

TEST(AtlasGenerator, RefusesBadDescriptorsNamingThePlace) {
    struct Case {
        const char* params;
        const char* error;
    };
    // The expected texts are fragments of the message, some of which name the category, item or
    // shape at fault. The first case also has an empty category list, so the size has to be
    // checked before the categories. In the last one, two cells of 6 need 12 pixels in a row or
    // column and the sheet has only 8.
    const Case cases[] = {
        {R"({"categories": []})", "\"size\" must be"},
        {R"({"size": [8, 8], "categories": []})", "\"categories\" must be a non-empty list"},
        {R"({"size": [8, 8], "categories": [{"name": "a", "cell": [4, 4], "items": [{"id": 1},
            {"id": 1}]}]})",
         "category 0 ('a') item 1: the id 1 appears twice"},
        {R"({"size": [8, 8], "categories": [{"name": "a", "cell": [4, 4], "items": [
            {"id": 1, "shapes": [{"disc": [0, 0], "color": "#FFFFFF"}]}]}]})",
         "item 0: shape 0: \"disc\" is [cx, cy, r]"},
        {R"({"size": [8, 8], "categories": [{"name": "a", "cell": [4, 4], "items": [
            {"id": 1, "shapes": [{"rect": [0, 0, 1, 1], "color": "red"}]}]}]})",
         "a colour must be"},
        {R"({"size": [8, 8], "categories": [{"name": "a", "cell": [4, 4], "items": [
            {"id": 1, "shapes": [{"blob": 1, "color": "#FFFFFF"}]}]}]})",
         "unknown shape"},
        {R"({"size": [8, 8], "categories": [{"name": "a", "cell": [6, 6], "items": [
            {"id": 1}, {"id": 2}]}]})",
         "do not fit on a 8 x 8 sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        Sheet s;
        std::string error;
        EXPECT_FALSE(RunAtlas(nlohmann::json::parse(c.params), &s, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The shipped atlas: nine heads and a hundred flags, the nations that choose a language
// drawn at their fixed ids.
TEST(AtlasGenerator, TheGameAtlasHasNineHeadsAndTheFlagsAtTheirIds) {
    // The path starts at the source folder, so the test reads the real settings from whatever
    // directory it is run in.
    auto params = nlohmann::json::parse(
        Slurp(std::string(TUOLUO_SOURCE_DIR) + "/content/TuoluoModule/Image/image_atlas.gen.json"));
    Sheet s;
    std::string error;
    ASSERT_TRUE(RunAtlas(params, &s, &error)) << error;
    // Gathers the labels per category in library order. A category that is missing reads as an
    // empty list, which the size checks below report.
    std::map<std::string, std::vector<std::string>> labels;
    for (auto& c : s.library["categories"])
        for (auto& e : c["entries"])
            labels[c["name"]].push_back(e["label"]);
    // The sizes are asserted first because the loops below index up to 99 and 8.
    ASSERT_EQ(labels["nation"].size(), 100u);
    ASSERT_EQ(labels["headimage"].size(), 9u);
    // Comparing by position also fixes the order: entry 23 must be flag_23, and not merely exist
    // somewhere in the list.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(labels["nation"][i], "flag_" + std::to_string(i));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(labels["headimage"][i], std::to_string(i));

    // Each flag is sampled at points well inside one colour field, away from the edges where
    // neighbouring colours may blend.
    EXPECT_TRUE(Near(At(s, "nation_23", 0.5f, 0.5f), {188, 0, 45})) << "Japan: red disc";
    EXPECT_TRUE(Near(At(s, "nation_23", 0.05f, 0.1f), {255, 255, 255})) << "on white";
    EXPECT_TRUE(Near(At(s, "nation_87", 0.5f, 0.1f), {255, 255, 255})) << "Russia: white";
    EXPECT_TRUE(Near(At(s, "nation_87", 0.5f, 0.5f), {0, 57, 166})) << "blue";
    EXPECT_TRUE(Near(At(s, "nation_87", 0.5f, 0.9f), {213, 43, 30})) << "red";
    EXPECT_TRUE(Near(At(s, "nation_15", 0.5f, 0.2f), {255, 0, 0})) << "Indonesia: red";
    EXPECT_TRUE(Near(At(s, "nation_15", 0.5f, 0.8f), {255, 255, 255})) << "over white";
    EXPECT_TRUE(Near(At(s, "nation_14", 0.5f, 0.1f), {255, 153, 51})) << "India: saffron";
    EXPECT_TRUE(Near(At(s, "nation_14", 0.5f, 0.9f), {19, 136, 8})) << "green";
    EXPECT_TRUE(Near(At(s, "nation_20", 0.9f, 0.9f), {238, 28, 37})) << "China: red field";
    // One sixth across and a quarter down is the centre of the large star on this flag.
    EXPECT_TRUE(Near(At(s, "nation_20", 0.167f, 0.25f), {255, 255, 0})) << "a yellow star";
    EXPECT_TRUE(Near(At(s, "nation_28", 0.5f, 0.5f), {255, 255, 0})) << "Vietnam: a star";
    EXPECT_TRUE(Near(At(s, "nation_28", 0.05f, 0.9f), {218, 37, 29})) << "on red";
    EXPECT_TRUE(Near(At(s, "nation_51", 0.5f, 0.5f), {200, 16, 46})) << "United Kingdom";
    // For the heads only opacity is checked, at a point slightly above the middle; their colours
    // are left open.
    for (int i = 0; i < 9; ++i)
        EXPECT_GT(At(s, "headimage_" + std::to_string(i), 0.5f, 0.45f)[3], 247) << i;
}
