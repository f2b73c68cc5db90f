/*
 * Checks the path from SDL events to engine input, first as plain conversions and then through a
 * live window. The conversion tests fill an SDL_Event by hand and pass it to ToInputEvent with a
 * PointMapping, so they need neither an engine nor a window. The window tests push events into
 * SDL's own queue or resize the window, then tick so that Input, Screen, the renderer and the UI
 * canvas can pick up the change. Positions are expected in drawable pixels with y counted upwards
 * from the bottom.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "WindowTestSupport.h"
#include "engine/backend/sdl/SdlInput.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

// The mapping holds the window size, then the drawable size, here twice as large. Window point
// (10, 20) scales to (20, 40) and flips to y = 1880. Normalised (0.5, 0.25) gives x = 540 and y =
// (1 - 0.25) * 1920 = 1440.
TEST(SdlInput, PointsBecomeDrawablePixelsFromTheBottomLeft) {
    sdl::PointMapping m{{540, 960}, {1080, 1920}};
    EXPECT_EQ(m.FromWindow(10, 20), glm::vec2(20, 1920 - 40));
    EXPECT_EQ(m.FromNormalised(0.5f, 0.25f), glm::vec2(540, 1440));
}

TEST(SdlInput, KeysMapToKeyCodes) {
    struct Case {
        SDL_Keycode sdl;
        KeyCode key;
    };
    // Covers letters, digits, editing keys, the keypad and modifiers. The last row shows that a
    // key without an engine code gives None instead of a wrong match.
    for (Case c : std::vector<Case>{{SDLK_a, KeyCode::A},
                                    {SDLK_z, KeyCode::Z},
                                    {SDLK_0, KeyCode::Alpha0},
                                    {SDLK_RETURN, KeyCode::Return},
                                    {SDLK_ESCAPE, KeyCode::Escape},
                                    {SDLK_BACKSPACE, KeyCode::Backspace},
                                    {SDLK_DELETE, KeyCode::Delete},
                                    {SDLK_SPACE, KeyCode::Space},
                                    {SDLK_LEFT, KeyCode::LeftArrow},
                                    {SDLK_KP_ENTER, KeyCode::KeypadEnter},
                                    {SDLK_LSHIFT, KeyCode::LeftShift},
                                    {SDLK_F12, KeyCode::F12},
                                    {SDLK_AUDIOMUTE, KeyCode::None}}) {
        EXPECT_EQ(sdl::ToKeyCode(c.sdl), c.key) << c.sdl;
    }
    // The engine's flags do not tell left from right: left shift and right control become plain
    // shift and control.
    EXPECT_EQ(sdl::ToModifiers(KMOD_LSHIFT | KMOD_RCTRL), uint32_t(kModShift | kModControl));
}

TEST(SdlInput, EventsTranslate) {
    // Equal window and drawable sizes take scaling out, so only the vertical flip shows: y = 50
    // becomes 200 - 50 = 150.
    sdl::PointMapping m{{100, 200}, {100, 200}};
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL numbers the right button 3, while the engine's index for it is 1.
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.x = 10;
    e.button.y = 50;
    auto down = sdl::ToInputEvent(e, m);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->type, InputEventType::MouseDown);
    EXPECT_EQ(down->button, 1);
    EXPECT_EQ(down->position, glm::vec2(10, 150));

    // SDL_Event is a union, so it is zeroed between cases to keep bytes of the previous event out
    // of the next one.
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_b;
    e.key.keysym.mod = KMOD_SHIFT;
    e.key.repeat = 1;
    auto key = sdl::ToInputEvent(e, m);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key, KeyCode::B);
    EXPECT_TRUE(key->repeat);
    EXPECT_EQ(key->modifiers, uint32_t(kModShift));

    e = SDL_Event{};
    e.type = SDL_TEXTINPUT;
    // The letter takes more than one byte in UTF-8, so cutting the text to a single byte would
    // fail here.
    std::strcpy(e.text.text, "ấ");
    auto text = sdl::ToInputEvent(e, m);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "ấ");

    e = SDL_Event{};
    e.type = SDL_FINGERMOTION;
    e.tfinger.fingerId = 3;
    // Finger positions come as fractions of the window, not pixels: 0.25 * 100 = 25 across and (1
    // - 0.5) * 200 = 100 up.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.5f;
    auto touch = sdl::ToInputEvent(e, m);
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->type, InputEventType::TouchMove);
    EXPECT_EQ(touch->finger, 3);
    EXPECT_EQ(touch->position, glm::vec2(25, 100));

    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = 9; // an extra button the engine has no index for
    // An event the engine cannot express gives an empty result, so callers must test it before
    // use.
    EXPECT_FALSE(sdl::ToInputEvent(e, m));
    e.type = SDL_CLIPBOARDUPDATE;
    EXPECT_FALSE(sdl::ToInputEvent(e, m));
}

TEST(SdlInput, WindowEventsReachInputAndQuit) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 300, 400);
    glm::ivec2 d = backend->drawableSize();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 40;
    // Stamps the press with the id of the window that owns the current GL context, as a real click
    // there would carry.
    e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    // SDL returns 1 only when the event was queued; a filtered or failed push would make the
    // checks below meaningless.
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    t.Tick();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // The display's own pointer may move in the same frame; the press keeps its place.
    glm::vec2 scale = glm::vec2(d) / glm::vec2(backend->windowSize());
    int presses = 0;
    for (auto& ev : Input::frameEvents()) {
        if (ev.type != InputEventType::MouseDown) continue;
        ++presses;
        // Scales first, then flips. If a 300 x 400 window had a 600 x 800 drawable, the press at
        // (30, 40) would land at (60, 720).
        EXPECT_EQ(ev.position, glm::vec2(30 * scale.x, float(d.y) - 40 * scale.y));
    }
    // Catches a lost press, which would leave the loop without any comparison, as well as a
    // doubled one.
    EXPECT_EQ(presses, 1);

    EXPECT_FALSE(backend->ShouldQuit());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The quit event is seen during a tick, and that one tick must set both the backend's flag and
    // the engine's.
    t.Tick();
    EXPECT_TRUE(backend->ShouldQuit());
    EXPECT_TRUE(t.engine().quitRequested());
}

TEST(SdlInput, ResizingTheWindowResizesTheScreen) {
    TestEngine t;
    OPEN_WINDOW_OR_SKIP(backend, 300, 400);
    auto* root = GameObject::Create("UIRoot");
    root->AddComponent<RectTransform>();
    auto* canvas = root->AddComponent<Canvas>();
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    // Lays the canvas out at the old size, so that there is a scale factor to compare with later.
    t.Tick();
    float scaleBefore = canvas->scaleFactor();
    SDL_Window* w = SDL_GL_GetCurrentWindow();
    ASSERT_TRUE(w);
    SDL_SetWindowSize(w, 360, 240);
    // Taken before the loop ticks, so the later comparison detects the resize being handled.
    unsigned before = Screen::version();
    bool resized = t.RunUntil(
        [&] {
            // A window system may apply a resize late. The short wait gives it time between checks
            // instead of spinning.
            SDL_Delay(2);
            return backend->windowSize() == glm::ivec2(360, 240);
        },
        10);
    if (!resized) GTEST_SKIP() << "this display ignores window resizes";
    glm::ivec2 d = backend->drawableSize();
    EXPECT_EQ(glm::ivec2(Screen::width(), Screen::height()), d);
    EXPECT_NE(Screen::version(), before);
    EXPECT_EQ(RenderSystem::Find()->drawableSize(), d);
    // Draws another frame after the resize was noticed, so the pixels read next have the new
    // width.
    t.Tick();
    EXPECT_EQ(RenderSystem::Find()->ReadPixels().width, d.x);
    // The UI lays itself out again for the new size.
    EXPECT_EQ(canvas->rectTransform()->rect().width * canvas->scaleFactor(), float(d.x));
    EXPECT_NE(canvas->scaleFactor(), scaleBefore);
}
