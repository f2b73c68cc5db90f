/*
 * Builds a panel from a JSON template and checks that the widgets' settings arrive in their
 * fields, then copies the live panel and checks the copy in the same way. The text is parsed into
 * a prefab, the prefab gets a resolver that turns sprite names into assets, and Instantiate
 * creates the objects. ExpectPanel holds the expectations for both rounds, so a field that is read
 * correctly but lost in copying fails in the second one.
 */
#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/core/Prefab.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ormek/ui/ButtonScale.h"
#include "ormek/ui/CircleImage.h"
#include "ormek/ui/ObjDefaultValue.h"
#include "ormek/ui/TextGradient.h"
#include "ormek/ui/TextGradientList.h"
#include "ormek/ui/UGUIEventListener.h"
#include "ormek/ui/UGUISpriteAnimation.h"
#include "ormek/ui/UGUIToggleColor.h"
#include "ormek/ui/test_uv.h"

using namespace engine;
using namespace ormek;

namespace {

// Component types and field names are matched as text, odd spellings included, so renaming a field
// in a widget means changing it here too. Sprites are given as names for the resolver, and the
// toggle colour refers to its graphic by the name of a child that appears further down.
const char* kPanel = R"({
  "name": "Panel",
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "ObjDefaultValue"},
    {"type": "UGUIEventListener"},
    {"type": "ButtonScale", "pressed": [1.1, 1.1, 1.1], "duration": 0.2, "ease": 3},
    {"type": "UGUIToggleColor", "OnColor": "#00FF00", "OffColor": "#FF0000",
     "graphicItems": [{"ref": "Icon"}]},
    {"type": "test_uv", "xspeed": 0.5, "yspeed": 2}
  ],
  "children": [
    {"name": "Icon", "transform": {"type": "RectTransform"},
     "components": [{"type": "Image"},
                    {"type": "UGUISpriteAnimation", "FPS": 12, "Loop": true, "AutoPlay": true,
                     "SpriteFrames": ["f0", "f1"]}]},
    {"name": "Label", "transform": {"type": "RectTransform"},
     "components": [{"type": "Text", "text": "Hi"},
                    {"type": "TextGradient", "topColor": "#FF0000", "bottomColor": "#0000FF"},
                    {"type": "TextGradientList", "isVertical": false, "isMultiplyTextColor": true,
                     "gradientColor": {"colorKeys": [["#FFFFFF", 0], ["#000000", 0.4],
                                                     ["#FF0000", 1]]}}]},
    {"name": "Ring", "transform": {"type": "RectTransform"},
     "components": [{"type": "CircleImage", "sprite": "f1", "fillPercent": 0.5, "fill": false,
                     "thickness": 12, "segements": 36}]}
  ]
})";

// Returns void because the ASSERT macros leave the function on failure. They guard the pointers
// used afterwards; a failure ends this check but not the calling test.
void ExpectPanel(GameObject* panel, const std::vector<std::shared_ptr<Sprite>>& frames) {
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->GetComponent<ObjDefaultValue>(), nullptr);
    EXPECT_NE(panel->GetComponent<UGUIEventListener>(), nullptr);
    auto* scale = panel->GetComponent<ButtonScale>();
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->pressed.x, 1.1f);
    EXPECT_FLOAT_EQ(scale->duration, 0.2f);
    // The template stores the easing as a plain number, so reordering the enum would change what
    // existing templates mean.
    EXPECT_EQ(scale->ease, Ease(3));
    auto* colour = panel->GetComponent<UGUIToggleColor>();
    ASSERT_NE(colour, nullptr);
    // The hex text has no alpha digits, and alpha then reads as fully opaque.
    EXPECT_EQ(colour->OnColor, Color(0, 1, 0, 1));
    ASSERT_EQ(colour->graphicItems.size(), 1u);
    // The reference must lead to the Icon inside the panel being checked. For the copy this means
    // it was redirected to the copy's own child; one still pointing at the first panel's Icon
    // would fail.
    EXPECT_EQ(colour->graphicItems[0].get(),
              panel->transform()->Find("Icon")->gameObject()->GetComponent<Image>());
    EXPECT_FLOAT_EQ(panel->GetComponent<test_uv>()->yspeed, 2);

    auto* anim =
        panel->transform()->Find("Icon")->gameObject()->GetComponent<UGUISpriteAnimation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_FLOAT_EQ(anim->FPS, 12);
    EXPECT_TRUE(anim->Loop);
    EXPECT_TRUE(anim->AutoPlay);
    // Compares the shared pointers, so a copied panel must use the very same sprites in the same
    // order, not duplicates of them.
    EXPECT_EQ(anim->SpriteFrames, frames);

    auto* label = panel->transform()->Find("Label")->gameObject();
    auto* two = label->GetComponent<TextGradient>();
    ASSERT_NE(two, nullptr);
    // The gradient stores byte channels, so "#FF0000" becomes 255 here, while the same text gives
    // 1 in the float colour of the list below.
    EXPECT_EQ(two->topColor, Color32(255, 0, 0, 255));
    EXPECT_EQ(two->bottomColor, Color32(0, 0, 255, 255));
    auto* list = label->GetComponent<TextGradientList>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVertical);
    EXPECT_TRUE(list->isMultiplyTextColor);
    ASSERT_EQ(list->gradientColor.colorKeys.size(), 3u);
    // Each key is a pair of colour and time, so the middle entry has time 0.4.
    EXPECT_FLOAT_EQ(list->gradientColor.colorKeys[1].time, 0.4f);
    EXPECT_EQ(list->gradientColor.colorKeys[2].color, Color(1, 0, 0, 1));

    auto* ring = panel->transform()->Find("Ring")->gameObject()->GetComponent<CircleImage>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->sprite(), frames[1]);
    EXPECT_FLOAT_EQ(ring->fillPercent, 0.5f);
    EXPECT_FALSE(ring->fill);
    EXPECT_FLOAT_EQ(ring->thickness, 12);
    EXPECT_EQ(ring->segements, 36);
}

} // namespace

TEST(UIPrefab, WidgetsReadFromTemplatesAndSurviveCopies) {
    TestEngine t;
    auto texture = std::make_shared<Texture2D>("sheet", 32, 32);
    std::vector<std::shared_ptr<Sprite>> frames;
    for (const char* n : {"f0", "f1"}) {
        frames.push_back(Sprite::Create(texture, Rect(0, 0, 16, 16)));
        frames.back()->name = n;
    }
    std::string error;
    auto prefab = Prefab::FromText("Panel", kPanel, "panel.json", &error);
    ASSERT_TRUE(prefab) << error;
    // Set after parsing and before Instantiate, which needs it to look up "f0" and "f1". The
    // lambda holds the frames by reference, so the vector must outlive its calls; an unknown name
    // gives null.
    prefab->resolver = [&](const std::string& name, const std::string&) -> std::shared_ptr<Asset> {
        for (auto& f : frames)
            if (f->name == name) return f;
        return nullptr;
    };
    GameObject* panel = Instantiate(*prefab);
    ExpectPanel(panel, frames);
    // Lets the panel's components run before it is copied, so the second check covers a live
    // object and not just a freshly read one.
    t.RunFrames(2);
    ExpectPanel(Instantiate(panel), frames);
}
