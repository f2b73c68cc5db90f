#pragma once
// Steers the player's top from the pointer (the first touch, or the left mouse button): a
// drag glides the top away from the drag's direction, like a pulled sling, and letting go
// gives it a small push. Every new press sets a new anchor.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class TuoLuoItem;

class PlayerInput : public engine::Behaviour {
public:
    engine::Ref<TuoLuoItem> tuoLuo;
    glm::vec3 startPosition{0};

    // A steering source other than the pointer (the bot): when set, it is asked each frame
    // for the press state and the pointer position in screen pixels.
    struct Pointer {
        bool down = false;     // the press began this frame
        bool held = false;     // the press is held this frame
        bool up = false;       // the press ended this frame
        glm::vec2 position{0}; // screen pixels
    };
    static Pointer (*OverridePointer)(PlayerInput& input);

    void Start() override;
    void Update() override;
};
