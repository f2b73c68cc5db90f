/*
 * Covers four small helpers: a setter that reports changes, a press animation for buttons, a
 * colouring driven by a toggle and a scrolling texture. The component tests set their fields first
 * and then run one or more engine frames, because the widgets pick up their starting state or do
 * their work there. Pointer events are passed straight to the handlers, without any hit testing.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "ormek/ui/ButtonScale.h"
#include "ormek/ui/SetPropertyUtilityExt.h"
#include "ormek/ui/UGUIToggleColor.h"
#include "ormek/ui/test_uv.h"

using namespace engine;
using ormek::ButtonScale;
using ormek::SetPropertyUtilityExt;
using ormek::UGUIToggleColor;

TEST(SetPropertyUtilityExt, ReportsWhetherTheValueChanged) {
    Color c(0.1f, 0.2f, 0.3f, 1);
    EXPECT_FALSE(SetPropertyUtilityExt::SetColor(c, Color(0.1f, 0.2f, 0.3f, 1)));
    // Only alpha differs, so the comparison has to include the fourth channel.
    EXPECT_TRUE(SetPropertyUtilityExt::SetColor(c, Color(0.1f, 0.2f, 0.3f, 0.5f)));
    EXPECT_FLOAT_EQ(c.a, 0.5f);

    std::shared_ptr<int> current, next = std::make_shared<int>(1);
    // Null over null is no change, while going from a value back to null further down is one.
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(current, std::shared_ptr<int>()));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(current, next));
    EXPECT_EQ(current, next);
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(current, next));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(current, std::shared_ptr<int>()));
    EXPECT_EQ(current, nullptr);

    std::string text = "a";
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(text, std::string("a")));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(text, std::string("b")));
    EXPECT_EQ(text, "b");
}

TEST(ButtonScale, PressGrowsAndReleaseRestoresWhileInteractable) {
    TestEngine t;
    auto* go = GameObject::Create("Button");
    go->AddComponent<RectTransform>();
    // Set before the first frame, when the component stores the scale to return to. A value other
    // than 1 shows that a release restores the stored scale and not a fixed one.
    go->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
    auto* button = go->AddComponent<Button>();
    auto* scale = go->AddComponent<ButtonScale>();
    t.RunFrames(1);
    EXPECT_EQ(scale->m_button.get(), button);
    EXPECT_FLOAT_EQ(scale->oldScale.x, 0.8f);

    PointerEventData e;
    scale->OnPointerDown(e);
    t.RunFor(0.3);
    // The pressed scale is an absolute target: multiplied by the old scale it would give 0.8 *
    // 1.25 = 1.
    EXPECT_NEAR(go->transform()->localScale().x, 1.25f, 1e-4f);
    scale->OnPointerUp(e);
    t.RunFor(0.3);
    EXPECT_NEAR(go->transform()->localScale().x, 0.8f, 1e-4f);

    // A release in the middle of the press animation still ends at the old scale.
    scale->OnPointerDown(e);
    t.RunFrames(2);
    // The target is the stored scale, not the one reached so far, so interrupted presses cannot
    // make the button creep in size.
    scale->OnPointerUp(e);
    t.RunFor(0.3);
    EXPECT_NEAR(go->transform()->localScale().x, 0.8f, 1e-4f);

    button->SetInteractable(false);
    // A press on a button that is not interactable starts no animation, so the scale stays at 0.8.
    scale->OnPointerDown(e);
    t.RunFor(0.3);
    EXPECT_NEAR(go->transform()->localScale().x, 0.8f, 1e-4f);
}

TEST(ButtonScale, WorksWithoutAButton) {
    TestEngine t;
    auto* go = GameObject::Create("Icon");
    auto* scale = go->AddComponent<ButtonScale>();
    // With no Button on the object there is nothing to ask about interactability, and the press
    // takes effect.
    scale->pressed = {2, 2, 2};
    t.RunFrames(1);
    PointerEventData e;
    scale->OnPointerDown(e);
    t.RunFor(0.3);
    EXPECT_NEAR(go->transform()->localScale().y, 2, 1e-4f);
}

TEST(UGUIToggleColor, ColoursTheGraphicsByTheToggleState) {
    TestEngine t;
    auto* go = GameObject::Create("Toggle");
    auto* toggle = go->AddComponent<Toggle>();
    auto* a = GameObject::Create("A", go->transform())->AddComponent<Image>();
    auto* b = GameObject::Create("B", go->transform())->AddComponent<Image>();
    auto* colour = go->AddComponent<UGUIToggleColor>();
    colour->OnColor = Color(0, 1, 0, 1);
    colour->OffColor = Color(1, 0, 0, 1);
    // The empty entry sits in the middle so that b proves the loop skips it and carries on.
    colour->graphicItems = {a, nullptr, b};
    toggle->SetIsOn(false);
    t.RunFrames(1); // first frame: subscribes and applies the current state
    EXPECT_EQ(a->color(), Color(1, 0, 0, 1));
    EXPECT_EQ(b->color(), Color(1, 0, 0, 1));
    toggle->SetIsOn(true);
    EXPECT_EQ(a->color(), Color(0, 1, 0, 1));
    EXPECT_EQ(b->color(), Color(0, 1, 0, 1));

    // Once the colouring is gone the toggle still works.
    Destroy(colour);
    t.RunFrames(1);
    toggle->SetIsOn(false);
    // The toggle is off, but the graphic keeps the on colour, since the destroyed component no
    // longer reacts to the change.
    EXPECT_EQ(a->color(), Color(0, 1, 0, 1));
}

TEST(test_uv, ScrollsTheTextureByThePhysicsStepEachFrame) {
    TestEngine t(0.05); // frames longer than the 0.02 s step: the speed is per frame anyway
    auto* go = GameObject::Create("Water");
    auto* renderer = go->AddComponent<MeshRenderer>();
    auto* uv = go->AddComponent<ormek::test_uv>();
    uv->xspeed = 1;
    uv->yspeed = -2;
    t.RunFrames(10);
    float step = Time::fixedDeltaTime();
    // With a 0.02 s step, ten frames at speed 1 give 0.2; scaled by the 0.05 s frame time it would
    // be 0.5. The negative y speed scrolls the other way, to -0.4.
    EXPECT_NEAR(uv->offset().x, 10 * step, 1e-5f);
    EXPECT_NEAR(uv->offset().y, -20 * step, 1e-5f);
    EXPECT_EQ(renderer->material().textureOffset, uv->offset());
    EXPECT_EQ(Material::Default()->textureOffset, glm::vec2(0)); // its own copy changed
}
