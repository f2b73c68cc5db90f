#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/input/Clipboard.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using namespace uitest;

namespace {

struct Stage {
    TestEngine t;
    CameraCanvas root;
    Stage()
        : root((Screen::SetResolution(1080, 1920), MakeEventSystem(), MakeCameraCanvas("Root"))) {}
    static glm::vec2 At(float x, float y) { return {540 + x, 960 + y}; }
    ScriptedInput& in() { return Input::Scripted(); }
    void Run() {
        for (int i = 0; i < 300 && !in().idle(); ++i)
            t.Tick();
        t.Tick();
    }
};

} // namespace

TEST(Button, ClicksOnlyWhileInteractableAndShowsItsState) {
    Stage s;
    auto* img = MakeBox(s.root.rect, "Play", {0, 0}, {300, 144});
    auto* button = img->gameObject()->AddComponent<Button>();
    button->colors.fadeDuration = 0;
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    s.in().Click(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(clicks, 1);

    s.in().MoveTo(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(img->rendererColor(), button->colors.highlightedColor);
    s.in().Press(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(img->rendererColor(), button->colors.pressedColor);
    s.in().Release();
    s.Run();
    EXPECT_EQ(clicks, 2);

    button->SetInteractable(false);
    EXPECT_EQ(img->rendererColor(), button->colors.disabledColor);
    s.in().Click(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(clicks, 2);
    button->SetInteractable(true);
    // A canvas group above can switch interaction off too; the look follows within a frame.
    auto* group = s.root.canvas->gameObject()->AddComponent<CanvasGroup>();
    group->interactable = false;
    s.t.Tick();
    EXPECT_EQ(img->rendererColor(), button->colors.disabledColor);
    s.in().Click(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(clicks, 2);
    group->interactable = true;
    // Submit from the keyboard presses the selected button.
    EventSystem::current()->SetSelectedGameObject(button->gameObject());
    s.in().Key(KeyCode::Return);
    s.Run();
    EXPECT_EQ(clicks, 3);
}

TEST(Button, TintFadesOverItsDuration) {
    Stage s;
    auto* img = MakeBox(s.root.rect, "B", {0, 0}, {300, 144});
    auto* button = img->gameObject()->AddComponent<Button>();
    button->colors.pressedColor = Color(0, 0, 0, 1);
    s.in().Press(Stage::At(0, 0));
    s.t.Tick(); // pressed: the fade starts
    s.t.SetFrameSeconds(0.05);
    s.t.Tick();
    EXPECT_NEAR(img->rendererColor().r, 0.5f, 0.02f);
    s.t.RunFrames(3);
    EXPECT_EQ(img->rendererColor(), Color(0, 0, 0, 1));
}

TEST(ToggleGroup, KeepsOneOn) {
    Stage s;
    auto* groupGo = MakeRect(s.root.rect, "Tabs", {0, 0}, {1, 1}, {0, 0}, {0, 0})->gameObject();
    auto* group = groupGo->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> changes;
    for (int i = 0; i < 3; ++i) {
        auto* img = MakeBox(groupGo->transform(), "Tab" + std::to_string(i), {-300.0f + 300 * i, 0},
                            {200, 100});
        auto* tg = img->gameObject()->AddComponent<Toggle>();
        auto* check = MakeBox(img->transform(), "Check", {0, 0}, {50, 50});
        check->raycastTarget = false;
        tg->graphic = check;
        tg->SetIsOnWithoutNotify(false);
        tg->SetGroup(group);
        tg->onValueChanged.AddListener(
            [&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(tg);
    }
    s.t.Tick(); // the group's first frame turns one on
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_EQ(changes, std::vector<std::string>{"0+"});
    EXPECT_EQ(toggles[0]->graphic->rendererColor().a, 1);
    EXPECT_EQ(toggles[1]->graphic->rendererColor().a, 0);
    changes.clear();

    s.in().Click(Stage::At(0, 0)); // Tab1
    s.Run();
    EXPECT_EQ(changes, (std::vector<std::string>{"0-", "1+"}));
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[1]});
    changes.clear();
    // Clicking the one that is on cannot turn the last one off.
    s.in().Click(Stage::At(0, 0));
    s.Run();
    EXPECT_TRUE(toggles[1]->isOn());
    EXPECT_TRUE(changes.empty());
    // Turning one on in code turns the others off too.
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});
    // With switch-off allowed the last one can go off.
    group->allowSwitchOff = true;
    s.in().Click(Stage::At(300, 0));
    s.Run();
    EXPECT_FALSE(group->AnyTogglesOn());
}

namespace {

struct SliderParts {
    Slider* slider;
    RectTransform* fill;
    RectTransform* handle;
};

// A 400-wide slider: background, a fill area with the fill, a handle area with the handle.
SliderParts MakeSlider(Transform* parent) {
    auto* bg = MakeBox(parent, "Slider", {0, 0}, {400, 40});
    auto* slider = bg->gameObject()->AddComponent<Slider>();
    auto* fillArea = MakeRect(bg->transform(), "Fill Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* fill = MakeRect(fillArea, "Fill", {0, 0}, {0, 1}, {0, 0}, {0, 0});
    fill->gameObject()->AddComponent<Image>()->raycastTarget = false;
    auto* handleArea =
        MakeRect(bg->transform(), "Handle Slide Area", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* handle = MakeRect(handleArea, "Handle", {0, 0}, {0, 1}, {0, 0}, {20, 0});
    handle->gameObject()->AddComponent<Image>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->SetValue(0);
    return {slider, fill, handle};
}

} // namespace

TEST(Slider, ValueFollowsADrag) {
    Stage s;
    auto parts = MakeSlider(s.root.rect);
    std::vector<float> values;
    parts.slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // Slider spans x 340..740 on screen. Press at a quarter, drag to three quarters.
    s.in().Drag(Stage::At(-100, 0), Stage::At(100, 0), 0.2f);
    s.Run();
    EXPECT_NEAR(parts.slider->value(), 0.75f, 1e-3f);
    ASSERT_GE(values.size(), 3u);
    EXPECT_NEAR(values.front(), 0.25f, 1e-3f);
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT(values[i], values[i - 1]);
    EXPECT_NEAR(parts.fill->anchorMax().x, 0.75f, 1e-3f);
    EXPECT_NEAR(parts.handle->anchorMin().x, 0.75f, 1e-3f);
    // Past the end it stops at the maximum.
    s.in().Drag(Stage::At(100, 0), Stage::At(500, 0), 0.1f);
    s.Run();
    EXPECT_EQ(parts.slider->value(), 1);

    // Whole numbers on a 0..10 range; grabbing the handle off-centre does not make it jump.
    parts.slider->SetMaxValue(10);
    parts.slider->SetWholeNumbers(true);
    parts.slider->SetValue(5);
    s.t.Tick();
    values.clear();
    s.in().Press(Stage::At(6, 0)); // 6 px right of the handle's centre
    s.Run();
    EXPECT_EQ(parts.slider->value(), 5);
    EXPECT_TRUE(values.empty());
    s.in().MoveTo(Stage::At(6 + 81, 0)).Release(); // about two steps right
    s.Run();
    EXPECT_EQ(parts.slider->value(), 7);
    // Arrow keys step it while selected.
    s.in().Key(KeyCode::LeftArrow);
    s.Run();
    EXPECT_EQ(parts.slider->value(), 6);
}

namespace {

struct FieldParts {
    InputField* field;
    Text* text;
    Text* placeholder;
};

FieldParts MakeField(Transform* parent, glm::vec2 at) {
    auto* bg = MakeBox(parent, "Field", at, {600, 100});
    auto* field = bg->gameObject()->AddComponent<InputField>();
    auto* textRt = MakeRect(bg->transform(), "Text", {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    auto* text = textRt->gameObject()->AddComponent<Text>();
    text->raycastTarget = false;
    auto* phRt = MakeRect(bg->transform(), "Placeholder", {0, 0}, {1, 1}, {0, 0}, {-20, -20});
    auto* ph = phRt->gameObject()->AddComponent<Text>();
    ph->SetText("Enter name...");
    ph->raycastTarget = false;
    field->textComponent = text;
    field->placeholder = ph;
    field->SetText("");
    return {field, text, ph};
}

} // namespace

TEST(InputField, EditsTextFromTheKeyboard) {
    Stage s;
    auto f = MakeField(s.root.rect, {0, 0});
    std::vector<std::string> values, ends, submits;
    f.field->onValueChanged.AddListener([&](const std::string& v) { values.push_back(v); });
    f.field->onEndEdit.AddListener([&](const std::string& v) { ends.push_back(v); });
    f.field->onSubmit.AddListener([&](const std::string& v) { submits.push_back(v); });
    EXPECT_TRUE(f.placeholder->enabled());

    s.in().Click(Stage::At(0, 0)).Type("hello").Key(KeyCode::Backspace);
    s.Run();
    EXPECT_TRUE(f.field->isFocused());
    EXPECT_EQ(f.field->text(), "hell");
    EXPECT_EQ(f.text->text(), "hell");
    EXPECT_FALSE(f.placeholder->enabled());
    EXPECT_EQ(values.back(), "hell");

    s.in().Key(KeyCode::LeftArrow).Key(KeyCode::LeftArrow).Type("X");
    s.Run();
    EXPECT_EQ(f.field->text(), "heXll");
    EXPECT_EQ(f.field->caretPosition(), 3);
    // Shift+Home selects back to the start; Delete removes it.
    s.in().KeyDown(KeyCode::LeftShift).Key(KeyCode::Home).KeyUp(KeyCode::LeftShift);
    s.Run();
    EXPECT_EQ(f.field->selectedText(), "heX");
    s.in().Key(KeyCode::Delete);
    s.Run();
    EXPECT_EQ(f.field->text(), "ll");
    // Copy all, paste twice.
    s.in()
        .Key(KeyCode::A, kModControl)
        .Key(KeyCode::C, kModControl)
        .Key(KeyCode::End)
        .Key(KeyCode::V, kModControl);
    s.Run();
    EXPECT_EQ(Clipboard::GetText(), "ll");
    EXPECT_EQ(f.field->text(), "llll");

    s.in().Key(KeyCode::Return);
    s.Run();
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_EQ(ends, std::vector<std::string>{"llll"});
    EXPECT_EQ(submits, std::vector<std::string>{"llll"});

    // Escape ends the edit and restores what was there before it.
    s.in().Click(Stage::At(0, 0)).Type("gone").Key(KeyCode::Escape);
    s.Run();
    EXPECT_EQ(f.field->text(), "llll");
    EXPECT_EQ(ends.back(), "llll");
    EXPECT_EQ(submits.size(), 1u);
    // Typing after the edit ended changes nothing.
    s.in().Type("zz");
    s.Run();
    EXPECT_EQ(f.field->text(), "llll");
}

TEST(InputField, ContentTypesLimitsAndFocusChanges) {
    Stage s;
    auto a = MakeField(s.root.rect, {0, 300});
    auto b = MakeField(s.root.rect, {0, -300});
    a.field->SetContentType(InputField::ContentType::IntegerNumber);
    a.field->SetCharacterLimit(4);
    b.field->SetContentType(InputField::ContentType::Password);
    std::vector<std::string> endsA;
    a.field->onEndEdit.AddListener([&](const std::string& v) { endsA.push_back(v); });

    s.in().Click(Stage::At(0, 300)).Type("-1a2.3456");
    s.Run();
    EXPECT_EQ(a.field->text(), "-123");
    // Pressing the other field ends the first edit.
    s.in().Click(Stage::At(0, -300)).Type("s3cr3t");
    s.Run();
    EXPECT_EQ(endsA, std::vector<std::string>{"-123"});
    EXPECT_FALSE(a.field->isFocused());
    EXPECT_TRUE(b.field->isFocused());
    EXPECT_EQ(b.field->text(), "s3cr3t");
    EXPECT_EQ(b.text->text(), "******");
    // Passwords are not copied out.
    Clipboard::SetText("before");
    s.in().Key(KeyCode::A, kModControl).Key(KeyCode::C, kModControl);
    s.Run();
    EXPECT_EQ(Clipboard::GetText(), "before");
    // Code-set text is validated and cut to the limit too.
    a.field->SetText("98765x");
    EXPECT_EQ(a.field->text(), "9876");

    struct Case {
        InputField::ContentType type;
        std::string typed, result;
    } cases[] = {
        {InputField::ContentType::DecimalNumber, "3.1.4a", "3.14"},
        {InputField::ContentType::Alphanumeric, "ab_c 9!", "abc9"},
        {InputField::ContentType::Name, "jOHN  o'neil", "John O'neil"},
        {InputField::ContentType::EmailAddress, "a..b@@c.d", "a.b@c.d"},
        {InputField::ContentType::Pin, "12ab34", "1234"},
    };
    for (auto& c : cases) {
        a.field->SetCharacterLimit(0);
        a.field->SetContentType(c.type);
        a.field->SetText(c.typed);
        EXPECT_EQ(a.field->text(), c.result) << c.typed;
    }
}

TEST(InputField, ClickPlacesTheCaretInFocusedText) {
    Stage s;
    auto f = MakeField(s.root.rect, {0, 0});
    f.field->SetText("abcdef");
    s.in().Click(Stage::At(0, 0));
    s.Run();
    EXPECT_EQ(f.field->selectedText(), "abcdef"); // focusing selects all
    // The text starts at the left of its rectangle; click just right of the third glyph.
    const auto& glyphs = f.text->glyphs();
    ASSERT_EQ(glyphs.size(), 6u);
    glm::vec3 world = f.text->transform()->TransformPoint(
        {glyphs[2].origin.x + glyphs[2].advance * 0.9f, glyphs[2].box.center().y, 0});
    glm::vec2 pixel(s.root.camera->WorldToScreenPoint(world));
    s.in().Click(pixel);
    s.Run();
    EXPECT_EQ(f.field->caretPosition(), 3);
    EXPECT_EQ(f.field->selectedText(), "");
}

TEST(ScrollRect, DragsGlidesAndSpringsBack) {
    Stage s;
    auto* view = MakeBox(s.root.rect, "View", {0, 0}, {400, 400});
    view->gameObject()->AddComponent<Mask>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    auto* content = MakeRect(view->transform(), "Content", {0, 1}, {1, 1}, {0, 0}, {0, 1200});
    content->SetPivot({0.5f, 1});
    scroll->content = content;
    std::vector<glm::vec2> positions;
    scroll->onValueChanged.AddListener([&](glm::vec2 p) { positions.push_back(p); });
    s.t.Tick();
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4f); // at the top

    // Drag up 200 px (past the 10 px threshold the content follows the pointer).
    s.in().Drag(Stage::At(0, -100), Stage::At(0, 100), 0.2f);
    s.Run();
    float afterDrag = content->anchoredPosition().y;
    EXPECT_GT(afterDrag, 150);
    EXPECT_FALSE(positions.empty());
    // Inertia keeps it going for a while after the release, slowing down.
    float v0 = scroll->velocity().y;
    EXPECT_GT(v0, 0);
    s.t.RunFrames(10);
    EXPECT_GT(content->anchoredPosition().y, afterDrag);
    EXPECT_LT(scroll->velocity().y, v0);
    s.t.RunFrames(600);
    EXPECT_EQ(scroll->velocity(), glm::vec2(0));

    // Pulled past the bottom end it springs back to the end.
    scroll->SetVerticalNormalizedPosition(0);
    EXPECT_NEAR(content->anchoredPosition().y, 800, 1e-2f);
    s.in().Drag(Stage::At(0, -100), Stage::At(0, 150), 0.1f);
    s.Run();
    EXPECT_GT(content->anchoredPosition().y, 800);
    EXPECT_LT(content->anchoredPosition().y, 800 + 250); // rubber band: less than the pull
    s.t.RunFrames(120);
    EXPECT_NEAR(content->anchoredPosition().y, 800, 0.5f);

    // The wheel scrolls too (up shows what is above).
    scroll->StopMovement();
    s.in().Scroll(Stage::At(0, 0), {0, 30});
    s.Run();
    EXPECT_NEAR(content->anchoredPosition().y, 770, 1);
}
