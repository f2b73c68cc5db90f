/*
 * Turns SDL events into engine input events without keeping state of its own. ToInputEvent picks
 * the conversion by event type: positions go through the PointMapping it is given, keys through
 * ToKeyCode and ToModifiers, mouse buttons through ButtonIndex. Whatever has no engine counterpart
 * comes back as nullopt, which the caller drops.
 */
#include "engine/backend/sdl/SdlInput.h"

#include <unordered_map>

namespace engine::sdl {

// SDL counts y downwards from the top, so it is scaled and then flipped. With an 800x600 window
// and a 1600x1200 drawable, (100, 50) becomes (200, 1100). The window size is raised to at least 1
// to avoid dividing by zero.
glm::vec2 PointMapping::FromWindow(float x, float y) const {
    glm::vec2 scale = glm::vec2(drawable) / glm::vec2(glm::max(window, glm::ivec2(1)));
    return {x * scale.x, float(drawable.y) - y * scale.y};
}

// Touches come as fractions of the window, so the window size plays no part: on a 1600x1200
// drawable, (0.25, 0.25) becomes (400, 900).
glm::vec2 PointMapping::FromNormalised(float x, float y) const {
    return {x * float(drawable.x), (1 - y) * float(drawable.y)};
}

KeyCode ToKeyCode(SDL_Keycode key) {
    // Printable keys share their ASCII values (letters lower case) with KeyCode.
    if (key > 0 && key < 128) return KeyCode(key);
    // SDL's codes for keys without a character lie far above 127, so they need this table, built
    // on the first call. Other codes, such as a letter outside ASCII or SDLK_UNKNOWN, end as
    // KeyCode::None.
    static const std::unordered_map<SDL_Keycode, KeyCode> kMap = {
        {SDLK_KP_0, KeyCode::Keypad0},
        {SDLK_KP_1, KeyCode::Keypad1},
        {SDLK_KP_2, KeyCode::Keypad2},
        {SDLK_KP_3, KeyCode::Keypad3},
        {SDLK_KP_4, KeyCode::Keypad4},
        {SDLK_KP_5, KeyCode::Keypad5},
        {SDLK_KP_6, KeyCode::Keypad6},
        {SDLK_KP_7, KeyCode::Keypad7},
        {SDLK_KP_8, KeyCode::Keypad8},
        {SDLK_KP_9, KeyCode::Keypad9},
        {SDLK_KP_PERIOD, KeyCode::KeypadPeriod},
        {SDLK_KP_DIVIDE, KeyCode::KeypadDivide},
        {SDLK_KP_MULTIPLY, KeyCode::KeypadMultiply},
        {SDLK_KP_MINUS, KeyCode::KeypadMinus},
        {SDLK_KP_PLUS, KeyCode::KeypadPlus},
        {SDLK_KP_ENTER, KeyCode::KeypadEnter},
        {SDLK_KP_EQUALS, KeyCode::KeypadEquals},
        {SDLK_UP, KeyCode::UpArrow},
        {SDLK_DOWN, KeyCode::DownArrow},
        {SDLK_RIGHT, KeyCode::RightArrow},
        {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_INSERT, KeyCode::Insert},
        {SDLK_HOME, KeyCode::Home},
        {SDLK_END, KeyCode::End},
        {SDLK_PAGEUP, KeyCode::PageUp},
        {SDLK_PAGEDOWN, KeyCode::PageDown},
        {SDLK_F1, KeyCode::F1},
        {SDLK_F2, KeyCode::F2},
        {SDLK_F3, KeyCode::F3},
        {SDLK_F4, KeyCode::F4},
        {SDLK_F5, KeyCode::F5},
        {SDLK_F6, KeyCode::F6},
        {SDLK_F7, KeyCode::F7},
        {SDLK_F8, KeyCode::F8},
        {SDLK_F9, KeyCode::F9},
        {SDLK_F10, KeyCode::F10},
        {SDLK_F11, KeyCode::F11},
        {SDLK_F12, KeyCode::F12},
        {SDLK_NUMLOCKCLEAR, KeyCode::Numlock},
        {SDLK_CAPSLOCK, KeyCode::CapsLock},
        {SDLK_SCROLLLOCK, KeyCode::ScrollLock},
        {SDLK_RSHIFT, KeyCode::RightShift},
        {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_RCTRL, KeyCode::RightControl},
        {SDLK_LCTRL, KeyCode::LeftControl},
        {SDLK_RALT, KeyCode::RightAlt},
        {SDLK_LALT, KeyCode::LeftAlt},
        {SDLK_RGUI, KeyCode::RightCommand},
        {SDLK_LGUI, KeyCode::LeftCommand},
        {SDLK_PAUSE, KeyCode::Pause},
        {SDLK_CLEAR, KeyCode::Clear},
    };
    auto it = kMap.find(key);
    return it == kMap.end() ? KeyCode::None : it->second;
}

// Each KMOD mask covers the left and right key, so the side is lost here; lock keys are left out.
uint32_t ToModifiers(Uint16 mod) {
    uint32_t m = kModNone;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModControl;
    if (mod & KMOD_ALT) m |= kModAlt;
    if (mod & KMOD_GUI) m |= kModCommand;
    return m;
}

namespace {
// SDL numbers the buttons left, middle, right, while the engine has right before middle, so
// subtracting one would swap two of them. Extra buttons give -1 and their events are dropped.
int ButtonIndex(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}
} // namespace

std::optional<InputEvent> ToInputEvent(const SDL_Event& e, const PointMapping& map) {
    switch (e.type) {
    case SDL_MOUSEMOTION:
        return InputEvent::MouseMove(map.FromWindow(float(e.motion.x), float(e.motion.y)));
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = ButtonIndex(e.button.button);
        if (b < 0) return std::nullopt;
        glm::vec2 p = map.FromWindow(float(e.button.x), float(e.button.y));
        return e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseDown(p, b)
                                             : InputEvent::MouseUp(p, b);
    }
    case SDL_MOUSEWHEEL: {
        int x = 0, y = 0;
        // The position is asked for separately, in window points like the other mouse events, and
        // mapped the same way.
        SDL_GetMouseState(&x, &y);
        float dx = e.wheel.preciseX, dy = e.wheel.preciseY;
        // A flipped wheel reports both axes reversed; negating them gives the same sign on either
        // setting, so a flipped 1.5 becomes -1.5.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
        return InputEvent::Scroll(map.FromWindow(float(x), float(y)), {dx, dy});
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyCode k = ToKeyCode(e.key.keysym.sym);
        // Only the key event is lost: a character typed with such a key still arrives through
        // SDL_TEXTINPUT.
        if (k == KeyCode::None) return std::nullopt;
        if (e.type == SDL_KEYUP) return InputEvent::KeyUp(k);
        return InputEvent::KeyDown(k, ToModifiers(e.key.keysym.mod), e.key.repeat != 0);
    }
    case SDL_TEXTINPUT:
        return InputEvent::Text(e.text.text);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // SDL's finger id has 64 bits. Keeping the low 31 makes it fit a non-negative int, and
        // down, move and up of one finger get the same number.
        int finger = int(e.tfinger.fingerId & 0x7FFFFFFF);
        glm::vec2 p = map.FromNormalised(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) return InputEvent::TouchDown(finger, p);
        if (e.type == SDL_FINGERMOTION) return InputEvent::TouchMove(finger, p);
        return InputEvent::TouchUp(finger, p);
    }
    default:
        return std::nullopt;
    }
}

} // namespace engine::sdl
