/*
 * Checks two mesh effects that colour text by a gradient. TextGradient gives the top and bottom
 * corners of a character their own colours, while TextGradientList cuts a character's quad into
 * one band per pair of neighbouring keys, from top to bottom or left to right. The cutting is
 * checked on a hand-made quad passed straight to ModifyMesh and then through a real Text. Expected
 * values are listed in triangle stream order, six vertices to a quad.
 */
#include <gtest/gtest.h>

#include "engine/testing/TestEngine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ormek/ui/TextGradient.h"
#include "ormek/ui/TextGradientList.h"

using namespace engine;
using ormek::TextGradient;
using ormek::TextGradientList;

namespace {

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// One 10 x 10 character quad as text builds it: top-left, top-right, bottom-right,
// bottom-left, each with its texture coordinate.
VertexHelper OneQuad(Color32 colour = {255, 255, 255, 255}) {
    VertexHelper vh;
    UIVertex q[4] = {
        UIVertex::Make({0, 10, 0}, colour, {0, 1}), UIVertex::Make({10, 10, 0}, colour, {1, 1}),
        UIVertex::Make({10, 0, 0}, colour, {1, 0}), UIVertex::Make({0, 0, 0}, colour, {0, 0})};
    // Marks one corner's extra texture set, so a test can tell a vertex copied from the quad,
    // which keeps it, from one made by a cut, which has it cleared.
    q[0].uv2 = glm::vec4(5);
    vh.AddUIVertexQuad(q);
    return vh;
}

std::vector<UIVertex> Stream(const VertexHelper& vh) {
    std::vector<UIVertex> s;
    vh.GetUIVertexStream(s);
    return s;
}

// Replaces the colour keys and keeps the alpha keys. Touch must follow, since the gradient is a
// plain field and the effect can't notice the change by itself.
void SetKeys(TextGradientList* fx, std::vector<GradientColorKey> keys) {
    fx->gradientColor.SetKeys(std::move(keys), fx->gradientColor.alphaKeys);
    fx->Touch();
}

// The unused engine parameter makes callers have a running engine before any object is created.
Text* MakeText(TestEngine&, const std::string& s) {
    auto* go = GameObject::Create("Label");
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta({400, 100});
    auto* text = go->AddComponent<Text>();
    text->SetText(s);
    return text;
}

struct Expect {
    glm::vec2 position;
    Color32 color;
};

void ExpectStream(const std::vector<UIVertex>& s, const std::vector<Expect>& want,
                  const char* what) {
    // Stops the helper on a size mismatch, before the loop could index past the end of the shorter
    // list.
    ASSERT_EQ(s.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(s[i].position.x, want[i].position.x, 1e-4f) << what << " vertex " << i;
        EXPECT_NEAR(s[i].position.y, want[i].position.y, 1e-4f) << what << " vertex " << i;
        EXPECT_EQ(s[i].color, want[i].color) << what << " vertex " << i;
    }
}

} // namespace

TEST(TextGradient, ColoursTheTopAndBottomOfEveryCharacter) {
    TestEngine t;
    Text* text = MakeText(t, "AB");
    auto* fx = text->gameObject()->AddComponent<TextGradient>();
    fx->topColor = kRed;
    fx->bottomColor = kBlue;
    fx->Touch();
    const UIMesh& m = text->mesh();
    // Two characters as triangle streams, six vertices each, with no corners shared.
    ASSERT_EQ(m.vertices.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
        // A quad's stream runs top-left, top-right, bottom-right, bottom-right, bottom-left,
        // top-left, so positions 0, 1 and 5 are the upper ones.
        bool top = i % 6 == 0 || i % 6 == 1 || i % 6 == 5;
        EXPECT_EQ(m.vertices[i].color, top ? kRed : kBlue) << i;
        float edge = top ? text->glyphs()[i / 6].box.yMax() : text->glyphs()[i / 6].box.yMin();
        EXPECT_FLOAT_EQ(m.vertices[i].position.y, edge) << i;
    }
    fx->SetEnabled(false);
    // With the effect off, the text returns to four shared corners per character.
    EXPECT_EQ(text->mesh().vertices.size(), 8u);
}

TEST(TextGradientList, CutsEachQuadIntoOneBandPerKeyPair) {
    TestEngine t;
    auto* go = GameObject::Create("Label");
    auto* fx = go->AddComponent<TextGradientList>();
    // Three keys make two pairs and so two bands. The middle key at 0.5 puts the cut at y = 5,
    // where green ends the first band and starts the second.
    SetKeys(fx, {{kRed.ToColor(), 0}, {kGreen.ToColor(), 0.5f}, {kBlue.ToColor(), 1}});

    VertexHelper vertical = OneQuad();
    fx->ModifyMesh(vertical);
    ExpectStream(Stream(vertical),
                 {{{0, 10}, kRed},
                  {{10, 10}, kRed},
                  {{10, 5}, kGreen},
                  {{10, 5}, kGreen},
                  {{0, 5}, kGreen},
                  {{0, 10}, kRed},
                  {{0, 5}, kGreen},
                  {{10, 5}, kGreen},
                  {{10, 0}, kBlue},
                  {{10, 0}, kBlue},
                  {{0, 0}, kBlue},
                  {{0, 5}, kGreen}},
                 "vertical");
    EXPECT_EQ(vertical.currentIndexCount(), 12);
    // The cut's texture coordinates follow its position; the further sets are cleared.
    EXPECT_FLOAT_EQ(vertical.vertices()[2].uv0.y, 0.5f);
    EXPECT_EQ(vertical.vertices()[4].uv2, glm::vec4(0));
    EXPECT_EQ(vertical.vertices()[0].uv2, glm::vec4(5)); // corners keep theirs

    // The bands now run left to right and the cut is at x = 5. The expected list starts down the
    // left edge, so the vertex order within a band differs from the vertical one.
    fx->isVertical = false;
    VertexHelper horizontal = OneQuad();
    fx->ModifyMesh(horizontal);
    ExpectStream(Stream(horizontal),
                 {{{0, 10}, kRed},
                  {{0, 0}, kRed},
                  {{5, 0}, kGreen},
                  {{5, 0}, kGreen},
                  {{5, 10}, kGreen},
                  {{0, 10}, kRed},
                  {{5, 10}, kGreen},
                  {{5, 0}, kGreen},
                  {{10, 0}, kBlue},
                  {{10, 0}, kBlue},
                  {{10, 10}, kBlue},
                  {{5, 10}, kGreen}},
                 "horizontal");
}

TEST(TextGradientList, LaterCutsMeasureTheirTimeOverTheRestOfTheQuad) {
    TestEngine t;
    auto* fx = GameObject::Create("Label")->AddComponent<TextGradientList>();
    // The first three keys share a colour because this test is about positions alone. Four keys
    // make three bands, hence 18 vertices.
    SetKeys(fx, {{kRed.ToColor(), 0},
                 {kRed.ToColor(), 0.25f},
                 {kRed.ToColor(), 0.5f},
                 {kBlue.ToColor(), 1}});
    VertexHelper vh = OneQuad();
    fx->ModifyMesh(vh);
    auto s = Stream(vh);
    ASSERT_EQ(s.size(), 18u);
    EXPECT_FLOAT_EQ(s[2].position.y, 7.5f);  // a quarter of the way down
    // Measured over the whole quad, the key at 0.5 would cut at y = 5. Measured over what is left,
    // it cuts at 7.5 - 0.5 * 7.5 = 3.75.
    EXPECT_FLOAT_EQ(s[8].position.y, 3.75f); // half of the 7.5 left below the first cut
    EXPECT_FLOAT_EQ(s[14].position.y, 0);
}

TEST(TextGradientList, MultipliesTheTextColourWhenAsked) {
    TestEngine t;
    auto* fx = GameObject::Create("Label")->AddComponent<TextGradientList>();
    fx->isMultiplyTextColor = true;
    SetKeys(fx, {{kRed.ToColor(), 0}, {Color::white(), 1}});
    VertexHelper vh = OneQuad(Color32(128, 128, 128, 255));
    fx->ModifyMesh(vh);
    auto s = Stream(vh);
    ASSERT_EQ(s.size(), 6u);
    // Channels multiply as (a * b) >> 8.
    EXPECT_EQ(s[0].color, Color32(127, 0, 0, 254));
    EXPECT_EQ(s[2].color, Color32(127, 127, 127, 254));
}

TEST(TextGradientList, ASingleKeyEmitsNothingAndTextMeshesAreCut) {
    TestEngine t;
    Text* text = MakeText(t, "AB");
    auto* fx = text->gameObject()->AddComponent<TextGradientList>();
    SetKeys(fx, {{kRed.ToColor(), 0}, {kGreen.ToColor(), 0.5f}, {kBlue.ToColor(), 1}});
    // Two characters with two bands of six vertices each.
    EXPECT_EQ(text->mesh().vertices.size(), 24u);
    EXPECT_EQ(text->mesh().indices.size(), 24u);

    // One key forms no pair, so no band is written and the text vanishes instead of taking a flat
    // colour.
    SetKeys(fx, {{kRed.ToColor(), 0}});
    EXPECT_TRUE(text->mesh().vertices.empty());
}
