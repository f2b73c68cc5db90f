#pragma once
// Internal to engine/backend/sdl: SDL events as engine input events.
#include <SDL.h>

#include <optional>

#include <glm/glm.hpp>

#include "engine/input/InputEvent.h"

namespace engine::sdl {

// Window points to drawable pixels with the origin at the bottom-left.
struct PointMapping {
    glm::ivec2 window{1, 1};
    glm::ivec2 drawable{1, 1};
    glm::vec2 FromWindow(float x, float y) const;
    glm::vec2 FromNormalised(float x, float y) const; // touch coordinates 0..1
};

KeyCode ToKeyCode(SDL_Keycode key);
uint32_t ToModifiers(Uint16 mod);
// The engine event for E, if it is an input event.
std::optional<InputEvent> ToInputEvent(const SDL_Event& e, const PointMapping& map);

} // namespace engine::sdl
