// A whole view built from a prefab and driven by scripted pointer input, as the game's views
// are.
#include <gtest/gtest.h>

#include "engine/core/Prefab.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Both screens in the test are 1080 wide and matchWidthOrHeight is 0, so the 1080-unit reference
// width gives one pixel per canvas unit, and the test can compare these layout numbers with pixels
// directly. References are written as paths below the view's root, such as Panel/Sound/Check. The
// test relies on the names, offsets and sizes here, and also on isOn, characterLimit and the
// label's raycastTarget.
const char* kHome = R"({
  "name": "HomeView", "layer": "UI",
  "transform": {"type": "RectTransform"},
  "components": [
    {"type": "Canvas", "renderMode": 1, "planeDistance": 50, "worldCamera": {"ref": "Camera", "slot": 1}},
    {"type": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0},
    {"type": "GraphicRaycaster"}
  ],
  "children": [
    {"name": "Camera", "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 20,
      "nearClipPlane": -100, "farClipPlane": 100, "clearFlags": 3, "cullingMask": ["UI"]}]},
    {"name": "Events", "components": [{"type": "EventSystem"}]},
    {"name": "Panel", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                                    "offsetMin": [48, 48], "offsetMax": [-48, -48]},
     "components": [{"type": "Image", "color": "#1B2A44EB"}],
     "children": [
       {"name": "Play", "transform": {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
                                      "pivot": [0.5, 0], "anchoredPosition": [0, 200], "sizeDelta": [480, 144]},
        "components": [{"type": "Image", "color": "#FFB627"}, {"type": "Button", "fadeDuration": 0}],
        "children": [{"name": "Label", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                      "components": [{"type": "Text", "text": "PLAY", "fontSize": 48, "alignment": 4,
                                      "raycastTarget": false, "color": "#1B1B1B"}]}]},
       {"name": "Shop", "transform": {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
                                      "pivot": [1, 1], "anchoredPosition": [-24, -24], "sizeDelta": [144, 144]},
        "components": [{"type": "Image", "color": "#3A7BD5"}, {"type": "Button"}]},
       {"name": "Sound", "transform": {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                                       "pivot": [0, 1], "anchoredPosition": [24, -24], "sizeDelta": [144, 144]},
        "components": [{"type": "Image"}, {"type": "Toggle", "isOn": true, "graphic": {"ref": "Panel/Sound/Check"}}],
        "children": [{"name": "Check", "transform": {"type": "RectTransform"},
                      "components": [{"type": "Image", "raycastTarget": false}]}]},
       {"name": "Name", "transform": {"type": "RectTransform", "anchoredPosition": [0, 300], "sizeDelta": [600, 100]},
        "components": [{"type": "Image"}, {"type": "InputField", "characterLimit": 8,
                                           "textComponent": {"ref": "Panel/Name/Text"}}],
        "children": [{"name": "Text", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]},
                      "components": [{"type": "Text", "raycastTarget": false}]}]}
     ]}
  ]
})";

// Corners 0 and 2 are diagonal opposites, so their average is the middle of the rectangle whatever
// its pivot. The object's transform must be a RectTransform, and the result is a screen pixel that
// can be passed straight to a scripted click.
glm::vec2 Centre(GameObject* go, Camera* cam) {
    auto* rt = dynamic_cast<RectTransform*>(go->transform());
    auto c = rt->GetWorldCorners();
    return glm::vec2(cam->WorldToScreenPoint((c[0] + c[2]) * 0.5f));
}

} // namespace

TEST(PrefabView, ButtonsOfAViewFromAPrefabAnswerScriptedPresses) {
    // The two sizes differ in height alone: elements pinned to the bottom must keep their pixel
    // position, while those pinned to the top must move up with the edge.
    for (glm::ivec2 screen : {glm::ivec2(1080, 1920), glm::ivec2(1080, 2340)}) {
        TestEngine t;
        Screen::SetResolution(screen.x, screen.y);
        std::string error;
        auto prefab = Prefab::FromText("HomeView", kHome, "home.json", &error);
        ASSERT_TRUE(prefab) << error;
        GameObject* view = Instantiate(*prefab);
        // The last log entry serves as the failure message, and the check for an empty log keeps
        // back() from being called on an empty list.
        ASSERT_TRUE(view) << (t.log().Entries().empty() ? "" : t.log().Entries().back().text);
        // One frame runs before anything is measured, so that the canvas is laid out for the
        // current resolution.
        t.Tick();

        auto* canvas = view->GetComponent<Canvas>();
        Camera* cam = canvas->eventCamera();
        ASSERT_TRUE(cam);
        // An instance carries the prefab's name with (Clone) appended, which a full path has to
        // include; a bare name, as for Shop, is enough as well.
        GameObject* play = GameObject::Find("HomeView(Clone)/Panel/Play");
        GameObject* shop = GameObject::Find("Shop");
        ASSERT_TRUE(play && shop);
        // Both handlers append to one list, so a single comparison shows a missing, doubled or
        // misdirected press as well as a wrong order.
        std::vector<std::string> pressed;
        play->GetComponent<Button>()->onClick.AddListener([&] { pressed.push_back("Play"); });
        shop->GetComponent<Button>()->onClick.AddListener([&] { pressed.push_back("Shop"); });

        // The play button sits 48 + 200 units above the bottom, centred.
        glm::vec2 playAt = Centre(play, cam);
        EXPECT_NEAR(playAt.x, screen.x / 2.0f, 0.01f);
        EXPECT_NEAR(playAt.y, 48 + 200 + 72, 0.01f);
        glm::vec2 shopAt = Centre(shop, cam);
        // The shop button hangs from the top right of the panel: margin 48, inset 24 and half its
        // height 72 put its centre 144 below the top edge, at y 1776 on the shorter screen and
        // 2196 on the taller.
        EXPECT_NEAR(shopAt.y, screen.y - 48 - 24 - 72, 0.01f);

        auto& in = Input::Scripted();
        // The point (10, 10) lies in the 48-unit margin outside the panel, so that click must add
        // nothing to the list. The click on Play after it shows that a miss does not block later
        // presses.
        in.Click(playAt).Click(shopAt).Click({10, 10}).Click(playAt);
        // The label over the button does not take the press from it.
        auto* label = play->transform()->Find("Label")->gameObject();
        in.Click(Centre(label, cam));
        // The clicks above are only queued; running frames until the script is idle plays them,
        // and one more tick follows before the results are read.
        t.RunUntil([&] { return in.idle(); }, 5);
        t.Tick();
        EXPECT_EQ(pressed, (std::vector<std::string>{"Play", "Shop", "Play", "Play"}));

        // The toggle and the name field work the same way.
        GameObject* sound = GameObject::Find("Sound");
        auto* toggle = sound->GetComponent<Toggle>();
        EXPECT_TRUE(toggle->isOn());
        in.Click(Centre(sound, cam));
        GameObject* name = GameObject::Find("Name");
        // The click gives the field the focus, so the typed characters go there. Of the eleven
        // characters typed, the limit of 8 keeps "Spinner2".
        in.Click(Centre(name, cam)).Type("Spinner2000").Key(KeyCode::Return);
        t.RunUntil([&] { return in.idle(); }, 5);
        t.Tick();
        EXPECT_FALSE(toggle->isOn());
        EXPECT_EQ(name->GetComponent<InputField>()->text(), "Spinner2");
        EXPECT_EQ(name->transform()->Find("Text")->GetComponent<Text>()->text(), "Spinner2");

        // Replaying a click on the object runs the same handlers.
        PointerEventData data(EventSystem::current());
        // The event goes straight to the object, with no pointer position involved. The last
        // recorded press was Play, so finding Shop at the end proves that the handler ran again.
        ExecuteEvents::Execute(shop, data, EventKind::PointerClick);
        EXPECT_EQ(pressed.back(), "Shop");
    }
}
