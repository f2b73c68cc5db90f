/*
 * Builds ready-to-queue input events. Each factory gets an event of its type from Make and fills
 * in just the fields that type uses, leaving the rest at the defaults declared in InputEvent. None
 * of them yields TouchCancel, so a caller wanting one sets the fields by hand.
 */
#include "engine/input/InputEvent.h"

namespace engine {

namespace {
InputEvent Make(InputEventType type) {
    InputEvent e;
    e.type = type;
    return e;
}
} // namespace

InputEvent InputEvent::MouseMove(glm::vec2 p) {
    auto e = Make(InputEventType::MouseMove);
    e.position = p;
    return e;
}
InputEvent InputEvent::MouseDown(glm::vec2 p, int button) {
    auto e = Make(InputEventType::MouseDown);
    e.position = p;
    e.button = button;
    return e;
}
InputEvent InputEvent::MouseUp(glm::vec2 p, int button) {
    auto e = Make(InputEventType::MouseUp);
    e.position = p;
    e.button = button;
    return e;
}
InputEvent InputEvent::Scroll(glm::vec2 p, glm::vec2 delta) {
    auto e = Make(InputEventType::Scroll);
    e.position = p;
    e.delta = delta;
    return e;
}
// The modifiers stored are just those passed in; keys already held are not looked up here.
InputEvent InputEvent::KeyDown(KeyCode key, uint32_t modifiers, bool repeat) {
    auto e = Make(InputEventType::KeyDown);
    e.key = key;
    e.modifiers = modifiers;
    e.repeat = repeat;
    return e;
}
InputEvent InputEvent::KeyUp(KeyCode key) {
    auto e = Make(InputEventType::KeyUp);
    e.key = key;
    return e;
}
// Takes the string by value and moves it in, so a caller passing a temporary pays for no copy of
// the text.
InputEvent InputEvent::Text(std::string utf8) {
    auto e = Make(InputEventType::Text);
    e.text = std::move(utf8);
    return e;
}
InputEvent InputEvent::TouchDown(int finger, glm::vec2 p) {
    auto e = Make(InputEventType::TouchDown);
    e.finger = finger;
    e.position = p;
    return e;
}
InputEvent InputEvent::TouchMove(int finger, glm::vec2 p) {
    auto e = Make(InputEventType::TouchMove);
    e.finger = finger;
    e.position = p;
    return e;
}
InputEvent InputEvent::TouchUp(int finger, glm::vec2 p) {
    auto e = Make(InputEventType::TouchUp);
    e.finger = finger;
    e.position = p;
    return e;
}

} // namespace engine
