#pragma once
// One raw input event as a backend (or the scripted source) reports it. Events queue up
// between frames and are applied, in order, at the start of the next frame.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>

#include "engine/input/KeyCode.h"

namespace engine {

enum class InputEventType {
    MouseMove,   // position
    MouseDown,   // button, position
    MouseUp,     // button, position
    Scroll,      // delta (wheel steps; +y away from the user), position
    KeyDown,     // key, repeat, modifiers
    KeyUp,       // key
    Text,        // text: UTF-8 characters typed
    TouchDown,   // finger, position
    TouchMove,   // finger, position
    TouchUp,     // finger, position
    TouchCancel, // finger
};

struct InputEvent {
    InputEventType type = InputEventType::MouseMove;
    glm::vec2 position{0}; // pixels, origin at the bottom-left of the screen
    glm::vec2 delta{0};    // scroll amount
    int button = 0;        // 0 left, 1 right, 2 middle
    KeyCode key = KeyCode::None;
    bool repeat = false;    // a key held down repeating
    uint32_t modifiers = 0; // KeyModifiers; held modifier keys are added when applied
    int finger = 0;
    std::string text;

    static InputEvent MouseMove(glm::vec2 p);
    static InputEvent MouseDown(glm::vec2 p, int button = 0);
    static InputEvent MouseUp(glm::vec2 p, int button = 0);
    static InputEvent Scroll(glm::vec2 p, glm::vec2 delta);
    static InputEvent KeyDown(KeyCode key, uint32_t modifiers = 0, bool repeat = false);
    static InputEvent KeyUp(KeyCode key);
    static InputEvent Text(std::string utf8);
    static InputEvent TouchDown(int finger, glm::vec2 p);
    static InputEvent TouchMove(int finger, glm::vec2 p);
    static InputEvent TouchUp(int finger, glm::vec2 p);
};

} // namespace engine
