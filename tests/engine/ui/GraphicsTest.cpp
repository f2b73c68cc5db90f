/*
 * Checks the geometry, text layout and draw list that UI graphics produce, without reading back
 * any rendered pixels. A typical test puts one graphic under a camera canvas, changes its
 * properties and compares its mesh, glyphs or lines with numbers worked out from the box size.
 * Most read the result straight after a setter with no frame in between, so graphics have to
 * rebuild when asked. The raycast and draw list tests run a frame first. The gradient test needs
 * neither engine nor canvas.
 */
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gradient.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Utf8.h"

using namespace engine;
using namespace uitest;

namespace {

// Adds half the absolute cross product of each triangle's edges, ignoring z. A 200 x 100 quad
// gives 10000 + 10000 = 20000. Winding does not matter, but overlapping triangles count twice, so
// a matching area also speaks against overlaps.
float MeshArea(const UIMesh& m) {
    float area = 0;
    // Adding 2 to i, instead of subtracting from the unsigned size, keeps an empty index list from
    // wrapping around; it yields area 0.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        glm::vec2 a(m.vertices[m.indices[i]].position), b(m.vertices[m.indices[i + 1]].position),
            c(m.vertices[m.indices[i + 2]].position);
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

// The sprite covers 64 x 32 pixels of a 256 x 128 texture, a quarter each way, so its UVs end at
// 0.25. The border is in pixels.
std::shared_ptr<Sprite> TestSprite(glm::vec4 border = {}) {
    auto tex = std::make_shared<Texture2D>("atlas", 256, 128);
    return Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f}, 100, border);
}

} // namespace

TEST(Image, SimpleSlicedAndNativeSize) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    Image* img = MakeBox(root.rect, "Img", {0, 0}, {200, 100});
    img->SetSprite(TestSprite());
    const UIMesh& m = img->mesh();
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.indices.size(), 6u);
    // Vertex 0 is the bottom-left corner, measured from the box's centre, and vertex 2 is the
    // opposite one.
    EXPECT_EQ(glm::vec2(m.vertices[0].position), glm::vec2(-100, -50));
    EXPECT_EQ(glm::vec2(m.vertices[2].uv0), glm::vec2(0.25f, 0.25f)); // 64/256, 32/128
    EXPECT_FLOAT_EQ(MeshArea(m), 200 * 100);

    // Preserving a 2:1 sprite in a 200 x 200 box keeps the full width, half the height.
    img->rectTransform()->SetSizeDelta({200, 200});
    img->SetPreserveAspect(true);
    EXPECT_FLOAT_EQ(MeshArea(img->mesh()), 200 * 100);

    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->sizeDelta(), glm::vec2(64, 32));
    // Doubling the pixels per unit halves the native size, from 64 x 32 to 32 x 16. The value is
    // changed on the sprite itself, so the image has to read it afresh at the next call.
    img->sprite()->pixelsPerUnit = 200;
    img->SetNativeSize();
    EXPECT_EQ(img->rectTransform()->sizeDelta(), glm::vec2(32, 16));

    // Nine-slicing: corners keep their pixel size, the centre stretches.
    img->SetSprite(TestSprite({8, 8, 8, 8}));
    img->SetPreserveAspect(false);
    img->SetType(Image::Type::Sliced);
    img->rectTransform()->SetSizeDelta({300, 120});
    const UIMesh& sliced = img->mesh();
    // Nine patches with four vertices of their own; neighbours share none.
    EXPECT_EQ(sliced.vertices.size(), 9u * 4);
    EXPECT_FLOAT_EQ(MeshArea(sliced), 300 * 120);
    bool cornerFound = false;
    for (auto& v : sliced.vertices)
        if (v.position.x == -150 + 8 && v.position.y == -60 + 8) cornerFound = true;
    EXPECT_TRUE(cornerFound);
    img->SetFillCenter(false);
    // Leaves only the frame: 36000 - 284 * 104 = 6464.
    EXPECT_FLOAT_EQ(MeshArea(img->mesh()), 300 * 120 - (300 - 16) * (120 - 16));
}

TEST(Image, FilledBarsAndRadialSweeps) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    Image* img = MakeBox(root.rect, "Bar", {0, 0}, {200, 200});
    img->SetType(Image::Type::Filled);
    // The area is a share of the whole box. The radial cases use amounts whose cut runs along an
    // axis or a diagonal of the square, because only there can the same number serve as share of
    // the turn and share of the area.
    struct Case {
        Image::FillMethod method;
        int origin;
        bool clockwise;
        float amount, area;
    } cases[] = {
        {Image::FillMethod::Horizontal, Image::kLeft, true, 0.25f, 0.25f},
        {Image::FillMethod::Vertical, Image::kTop, true, 0.6f, 0.6f},
        {Image::FillMethod::Radial360, Image::k360Bottom, true, 0.25f, 0.25f},
        {Image::FillMethod::Radial360, Image::k360Top, false, 0.5f, 0.5f},
        {Image::FillMethod::Radial360, Image::k360Right, true, 0.75f, 0.75f},
        {Image::FillMethod::Radial360, Image::k360Left, true, 1.0f, 1.0f},
        {Image::FillMethod::Radial90, Image::kBottomLeft, true, 0.5f, 0.5f},
        {Image::FillMethod::Radial180, Image::k180Bottom, false, 0.5f, 0.5f},
        {Image::FillMethod::Radial360, Image::k360Bottom, true, 0.0f, 0.0f},
    };
    for (auto& c : cases) {
        img->SetFillMethod(c.method);
        img->SetFillOrigin(c.origin);
        img->SetFillClockwise(c.clockwise);
        img->SetFillAmount(c.amount);
        // The box holds 40000 square units, so the tolerance of 1 only absorbs rounding in the cut
        // points.
        EXPECT_NEAR(MeshArea(img->mesh()), c.area * 200 * 200, 1.0f)
            << int(c.method) << " origin " << c.origin << " amount " << c.amount;
    }
    // A clockwise quarter from the bottom covers the bottom-left quarter.
    img->SetFillMethod(Image::FillMethod::Radial360);
    img->SetFillOrigin(Image::k360Bottom);
    img->SetFillClockwise(true);
    img->SetFillAmount(0.25f);
    // Clockwise from the bottom means towards the left, so no vertex may lie right of or above the
    // centre.
    for (auto& v : img->mesh().vertices) {
        EXPECT_LE(v.position.x, 1e-3f);
        EXPECT_LE(v.position.y, 1e-3f);
    }
    // Bars from the right end sit at the right.
    img->SetFillMethod(Image::FillMethod::Horizontal);
    img->SetFillOrigin(Image::kRight);
    // The amount is still 0.25, so the bar is 50 wide and spans x from 50 to 100.
    for (auto& v : img->mesh().vertices)
        EXPECT_GE(v.position.x, 100 - 50 - 1e-3f);
    img->SetFillAmount(2); // clamped
    EXPECT_EQ(img->fillAmount(), 1);
}

TEST(Image, TransparentPixelsCanIgnoreThePointer) {
    TestEngine t;
    MakeEventSystem();
    auto root = MakeCameraCanvas("Root");
    Image* img = MakeBox(root.rect, "Shape", {0, 0}, {200, 200});
    auto tex = std::make_shared<Texture2D>("half", 2, 2);
    tex->SetPixel(0, 0, Color::white());
    tex->SetPixel(0, 1, Color::white()); // left column opaque, right clear
    img->SetSprite(Sprite::Create(tex));
    img->alphaHitTestMinimumThreshold = 0.5f;
    t.Tick();
    // Each texture column is stretched to 100 px, so points 50 px either side of the centre fall
    // in the middle of the opaque and the clear column. Their alphas, 1 and 0, lie on opposite
    // sides of the threshold.
    EXPECT_TRUE(img->Raycast({540 - 50, 960}, root.camera));
    EXPECT_FALSE(img->Raycast({540 + 50, 960}, root.camera));
}

TEST(Text, WrapsAlignsAndFits) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    auto* rt = MakeRect(root.rect, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 200});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetFontSize(36);
    text->SetText("the quick brown fox jumps over the lazy dog");
    ASSERT_GT(text->lineCount(), 1);
    for (auto& line : text->lines())
        EXPECT_LE(line.width, 300 + 1e-3f);
    EXPECT_EQ(text->glyphs().size(), 35u); // letters only, spaces make no quads
    EXPECT_EQ(text->mesh().vertices.size(), 35u * 4);
    // Upper left: the first line starts at the left edge, at the top.
    EXPECT_FLOAT_EQ(text->glyphs()[0].origin.x, -150);
    EXPECT_FLOAT_EQ(text->lines()[0].top, 100);
    text->SetAlignment(TextAnchor::LowerRight);
    const auto& last = text->lines().back();
    EXPECT_NEAR(last.top - last.height, -100, 1e-3f);
    // It is the end of the last advance that meets the right edge, not the visible outline of the
    // glyph.
    EXPECT_NEAR(text->glyphs().back().origin.x + text->glyphs().back().advance, 150, 1e-3f);

    // Too much text for the box is cut at whole lines and reported.
    text->SetFontSize(80);
    EXPECT_TRUE(text->overflowing());
    for (auto& line : text->lines())
        EXPECT_GE(line.top - line.height, -100 - 1e-3f);
    // Best fit shrinks it until it fits.
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextRange(10, 80);
    EXPECT_FALSE(text->overflowing());
    EXPECT_LT(text->resolvedFontSize(), 80);
    EXPECT_GE(text->resolvedFontSize(), 10);
    // The fitted size is read while best fit is still on, then used plus one as a fixed size. The
    // overflow this causes shows that the search found the largest size that fits, not just one
    // that does.
    text->SetFontSize(text->resolvedFontSize() + 1);
    text->SetResizeTextForBestFit(false);
    EXPECT_TRUE(text->overflowing()); // one size up no longer fits

    // CJK text breaks between characters.
    text->SetFontSize(40);
    text->SetText("陀螺大战陀螺大战陀螺大战");
    // Seven characters take 280 and an eighth would need 320, so the other five of the twelve move
    // to the second line.
    EXPECT_EQ(text->lineCount(), 2); // 7 characters of 40 fit in 300
    // The index counts characters; in UTF-8 bytes, at three per character, it would be 21.
    EXPECT_EQ(text->lines()[1].startIndex, 7);
    // The preferred width ignores wrapping: twelve characters of 40 need about 480.
    EXPECT_GT(text->preferredWidth(), 300);
}

TEST(Text, RichTextColoursAndPlainFallback) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    auto* rt = MakeRect(root.rect, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetColor(Color::white());
    text->SetText(
        "Kill <color=#FF0000>3</color> <b>x</b><color=yellow>!</color> <size=60>big</size>");
    EXPECT_EQ(utf8::Encode(text->visibleText()), "Kill 3 x! big");
    const auto& g = text->glyphs();
    // Tags and spaces make no glyphs: four for "Kill", then one each for 3, x and !, and three for
    // "big". That puts the 3 at index 4 and the first letter of "big" at 7.
    ASSERT_EQ(g.size(), 10u);
    EXPECT_EQ(g[0].color, Color::white());
    EXPECT_EQ(g[4].character, U'3');
    EXPECT_EQ(g[4].color, Color::red());
    EXPECT_EQ(g[5].style, FontStyle::Bold);
    EXPECT_EQ(g[6].color, Color::FromBytes(255, 255, 0));
    EXPECT_EQ(g[7].size, 60);
    // Four vertices per glyph, so this is the first corner of glyph 4, and the tag's colour has
    // reached the mesh.
    EXPECT_EQ(text->mesh().vertices[4 * 4].color, Color32(255, 0, 0, 255));
    // Broken or unknown tags show as text; rich text off shows everything.
    text->SetText("a<color=nope>b</color> </b>c<u>d");
    // A colour name that cannot be read leaves its opening tag as text, and the closing tag, now
    // without a partner, stays as well.
    EXPECT_EQ(utf8::Encode(text->visibleText()), "a<color=nope>b</color> </b>c<u>d");
    text->SetText("<b>x</b>");
    text->SetSupportRichText(false);
    EXPECT_EQ(utf8::Encode(text->visibleText()), "<b>x</b>");
}

namespace {
// Paints the top three vertices of each character's six red and the bottom three blue.
struct TopBottom : BaseMeshEffect {
    // Unpacks the mesh into a plain triangle list, recolours it and puts it back. The helper is
    // cleared first so that the old quads do not stay beside the new ones.
    void ModifyMesh(VertexHelper& vh) override {
        std::vector<UIVertex> stream;
        vh.GetUIVertexStream(stream);
        for (size_t i = 0; i + 5 < stream.size(); i += 6) {
            // Six entries describe four corners, so two are repeats. Character quads start at the
            // top, which puts entries 0, 1 and 5 on the upper edge; an image's quad starts at the
            // bottom left.
            for (size_t k : {0, 1, 5})
                stream[i + k].color = Color32(255, 0, 0, 255);
            for (size_t k : {2, 3, 4})
                stream[i + k].color = Color32(0, 0, 255, 255);
        }
        vh.Clear();
        vh.AddUIVertexTriangleStream(stream);
    }
};
} // namespace

TEST(Graphic, MeshModifiersRewriteTheVertices) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    auto* rt = MakeRect(root.rect, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("AB");
    auto* fx = rt->gameObject()->AddComponent<TopBottom>();
    const UIMesh& m = text->mesh();
    // Two characters of six vertices each, since the triangle list no longer shares corners.
    ASSERT_EQ(m.vertices.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        bool top = i % 6 == 0 || i % 6 == 1 || i % 6 == 5;
        EXPECT_EQ(m.vertices[i].color, top ? Color32(255, 0, 0, 255) : Color32(0, 0, 255, 255));
        // The top vertices really are the top edge of the character.
        if (top) {
            EXPECT_FLOAT_EQ(m.vertices[i].position.y, text->glyphs()[i / 6].box.yMax());
        }
    }
    fx->SetEnabled(false);
    // Switching the effect off must make the text rebuild its mesh, or the twelve recoloured
    // vertices would remain.
    EXPECT_EQ(text->mesh().vertices.size(), 8u); // back to four corners per character
}

TEST(UISystem, DrawListCarriesColoursTexturesAndClips) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    auto* panel = MakeBox(root.rect, "Panel", {0, 0}, {400, 400});
    panel->SetColor(Color(1, 1, 1, 0.5f));
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel->gameObject()->AddComponent<Mask>();
    auto* icon = MakeBox(panel->transform(), "Icon", {0, 0}, {50, 50});
    icon->SetSprite(TestSprite());
    auto* hidden = MakeBox(panel->transform(), "Hidden", {0, 0}, {50, 50});
    hidden->SetEnabled(false);
    t.Tick();
    auto batches = UISystem::Current().BuildDrawList();
    // One canvas gives one batch. The disabled image is left out, so the batch holds the panel and
    // then the icon, parent before child.
    ASSERT_EQ(batches.size(), 1u);
    auto& items = batches[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(batches[0].camera, root.camera);
    EXPECT_EQ(items[0].graphic, panel);
    // The panel's own alpha times the group's: 0.5 * 0.5.
    EXPECT_FLOAT_EQ(items[0].color.a, 0.25f);
    // A mask clips what lies below it in the hierarchy, not the graphic on its own object.
    EXPECT_TRUE(items[0].clipRects.empty());
    EXPECT_EQ(items[1].graphic, icon);
    EXPECT_EQ(items[1].texture, icon->sprite()->texture);
    ASSERT_EQ(items[1].clipRects.size(), 1u);
    EXPECT_EQ(icon->depth(), 1);
    // A graphic that is not drawn has depth -1; drawn ones count up from 0.
    EXPECT_EQ(hidden->depth(), -1);
    // A mask that hides its own graphic still clips.
    panel->GetComponent<Mask>()->showMaskGraphic = false;
    batches = UISystem::Current().BuildDrawList();
    // The items reference from before pointed into the list that was just replaced, so the new
    // items are reached through batches again.
    ASSERT_EQ(batches[0].items.size(), 1u);
    EXPECT_EQ(batches[0].items[0].graphic, icon);
}

TEST(RawImage, DrawsItsTextureThroughItsWindow) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    auto* rt = MakeRect(root.rect, "Photo", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto* raw = rt->gameObject()->AddComponent<RawImage>();
    EXPECT_EQ(raw->mainTexture(), Texture2D::whiteTexture());
    auto tex = std::make_shared<Texture2D>("photo", 64, 32);
    raw->SetTexture(tex);
    raw->SetUVRect({0.5f, 0, 0.5f, 1});
    EXPECT_EQ(raw->mainTexture(), tex);
    const UIMesh& m = raw->mesh();
    ASSERT_EQ(m.vertices.size(), 4u);
    // The window starts halfway across and is half as wide and fully high, so the corners run from
    // (0.5, 0) to (1, 1).
    EXPECT_EQ(glm::vec2(m.vertices[0].uv0), glm::vec2(0.5f, 0));
    EXPECT_EQ(glm::vec2(m.vertices[2].uv0), glm::vec2(1, 1));
    raw->SetNativeSize();
    // Native size counts only the part in the window: 64 * 0.5 by 32 * 1.
    EXPECT_EQ(rt->sizeDelta(), glm::vec2(32, 32));
}

TEST(Text, LineSpacingSpreadsTheLines) {
    TestEngine t;
    auto root = MakeCameraCanvas("Root");
    auto* rt = MakeRect(root.rect, "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 600});
    auto* text = rt->gameObject()->AddComponent<Text>();
    text->SetText("one\ntwo\nthree");
    ASSERT_EQ(text->lineCount(), 3);
    float gap = text->lines()[0].top - text->lines()[1].top;
    text->SetLineSpacing(1.5f);
    EXPECT_NEAR(text->lines()[0].top - text->lines()[1].top, gap * 1.5f, 1e-3f);
    // Spacing stretches the steps between lines, not the last line itself. With a gap of 40 this
    // is 40 + 2 * 60 = 160.
    EXPECT_NEAR(text->preferredHeight(), gap + 2 * gap * 1.5f, 1e-3f);
}

TEST(Gradient, BlendsOrHoldsBetweenKeysAndReadsFromPrefabs) {
    Gradient g;
    // The colour keys are given in reverse order of time, so they have to be sorted before
    // blending. Alpha has its own keys and is already full at 0.5.
    g.SetKeys({{Color::blue(), 1}, {Color::red(), 0}}, {{0, 0}, {1, 0.5f}});
    EXPECT_EQ(g.Evaluate(0), Color(1, 0, 0, 0));
    Color mid = g.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 1);
    // Times past the last key hold its value.
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 1));
    g.mode = Gradient::Mode::Fixed;
    // At 0.25 the next colour key is blue at 1 and the next alpha key is 1 at 0.5, each looked up
    // separately.
    EXPECT_EQ(g.Evaluate(0.25f), Color(0, 0, 1, 1)); // takes the next keys

    // Each key is a value followed by its time, and a colour may be a hex string or an array of
    // channels.
    nlohmann::json j = nlohmann::json::parse(
        R"({"mode": 0, "colorKeys": [["#FFFFFF", 0], [[0, 0, 0], 1]], "alphaKeys": [[1, 0], [0, 1]]})");
    PrefabContext ctx;
    nlohmann::json node;
    PrefabArchive ar(node, ctx, true, "");
    Gradient read;
    PrefabValue<Gradient>::Read(j, read, ar);
    Color c = read.Evaluate(0.25f);
    // A quarter of the way from white to black, and likewise from alpha 1 to 0, leaves 0.75.
    EXPECT_FLOAT_EQ(c.r, 0.75f);
    EXPECT_FLOAT_EQ(c.a, 0.75f);
    nlohmann::json back;
    PrefabValue<Gradient>::Write(back, read, ar);
    Gradient again;
    PrefabValue<Gradient>::Read(back, again, ar);
    // Reading the written form into a fresh gradient must give the same colour, so saving loses
    // neither keys nor mode.
    EXPECT_EQ(again.Evaluate(0.25f), c);
}
