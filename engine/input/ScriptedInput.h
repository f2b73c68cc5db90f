#pragma once
// ScriptedInput: plays input as a player would, for tests and bots. Each call appends steps
// to a script; the steps run one after another at the start of frames, each in a frame of
// its own, and feed the same event queue a backend feeds. So Click(x, y) presses in one
// frame and releases in the next, and Drag moves the pointer a little every frame.
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace engine {

class InputSystem;

class ScriptedInput {
public:
    explicit ScriptedInput(InputSystem& sink) : sink_(sink) {}

    // Pointer (mouse).
    ScriptedInput& MoveTo(glm::vec2 p);
    ScriptedInput& Press(glm::vec2 p, int button = 0);
    ScriptedInput& Release(int button = 0);
    ScriptedInput& Click(glm::vec2 p, int button = 0);
    // Presses at FROM, moves towards TO over SECONDS of real time (a move every frame, the
    // last one exactly at TO), then releases in the frame after.
    ScriptedInput& Drag(glm::vec2 from, glm::vec2 to, float seconds, int button = 0);
    ScriptedInput& Scroll(glm::vec2 p, glm::vec2 delta);

    // Touches.
    ScriptedInput& TouchDown(int finger, glm::vec2 p);
    ScriptedInput& TouchMove(int finger, glm::vec2 p);
    ScriptedInput& TouchUp(int finger);
    ScriptedInput& Tap(glm::vec2 p, int finger = 0);
    ScriptedInput& TouchDrag(glm::vec2 from, glm::vec2 to, float seconds, int finger = 0);

    // Keys: Key presses in one frame and releases in the next.
    ScriptedInput& Key(KeyCode key, uint32_t modifiers = 0);
    ScriptedInput& KeyDown(KeyCode key, uint32_t modifiers = 0);
    ScriptedInput& KeyUp(KeyCode key);
    // Text typed in one frame.
    ScriptedInput& Type(std::string utf8);

    // Pauses the script.
    ScriptedInput& WaitFrames(int frames);
    ScriptedInput& WaitSeconds(float seconds);
    // Any events in one frame.
    ScriptedInput& Events(std::vector<InputEvent> events);

    bool idle() const { return steps_.empty(); }
    size_t pendingSteps() const { return steps_.size(); }
    void Clear() { steps_.clear(); }

    // Runs the current step for this frame (InputSystem calls it at frame start).
    void Step(double now);

private:
    // A step runs once per frame until it returns true.
    using StepFn = std::function<bool(double now)>;
    ScriptedInput& Add(StepFn step);
    ScriptedInput& Emit(std::vector<InputEvent> events);
    ScriptedInput& Glide(glm::vec2 from, glm::vec2 to, float seconds,
                         std::function<InputEvent(glm::vec2)> move);

    InputSystem& sink_;
    std::deque<StepFn> steps_;
    double previousStep_ = 0;
    glm::vec2 pointer_{0};
    std::vector<std::pair<int, glm::vec2>> fingers_;
};

} // namespace engine
