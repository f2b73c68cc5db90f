#pragma once
// Input: what the player did, as seen by this frame. The state changes only at the start of
// a frame, when InputSystem applies the queued events, so every reader in a frame sees the
// same thing. "Down" and "Up" hold for the one frame in which the press or release happened;
// a press and release within one frame show both.
#include <bitset>
#include <deque>
#include <glm/glm.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace engine {

class ScriptedInput;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0};
    TouchPhase phase = TouchPhase::Began;
    // True in the frame the finger went down, even when it also lifted in that frame.
    bool beganThisFrame = false;
};

class Input {
public:
    static glm::vec2 mousePosition();
    static glm::vec2 mouseDelta(); // movement this frame
    static bool mousePresent();    // a mouse event has been seen
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 mouseScrollDelta(); // this frame

    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();
    // Every event applied this frame, in order; text editing needs keys and text interleaved.
    static const std::vector<InputEvent>& frameEvents();

    // Queues an event for the next frame (any thread).
    static void Enqueue(InputEvent event);
    // The scripted source of the running engine (tests, bots).
    static ScriptedInput& Scripted();
};

// The engine part behind Input: one per engine, created on first use. Events pushed before
// its OnFrameStart count in that frame; a backend polling its window should run first (lower
// order).
class InputSystem : public EngineSystem {
public:
    InputSystem();
    ~InputSystem() override;
    static constexpr int kOrder = 100;
    int order() const override { return kOrder; }
    void OnFrameStart() override;

    static InputSystem& Current();

    void Enqueue(InputEvent event);
    ScriptedInput& scripted() { return *scripted_; }

    // Applies queued events now (OnFrameStart does this); for tools that step by hand.
    void Apply();

    struct State {
        glm::vec2 mousePosition{0};
        glm::vec2 mouseDelta{0};
        bool mousePresent = false;
        bool mouseHeld[3] = {false, false, false};
        bool mouseDown[3] = {false, false, false};
        bool mouseUp[3] = {false, false, false};
        glm::vec2 scroll{0};
        std::bitset<kKeyCodeCount> keysHeld, keysDown, keysUp;
        std::string text;
        std::vector<Touch> touches;
        std::vector<InputEvent> events;
    };
    const State& state() const { return state_; }

private:
    void BeginFrame();
    void ApplyOne(InputEvent& e);
    uint32_t HeldModifiers() const;

    std::mutex mutex_;
    std::deque<InputEvent> queue_;
    State state_;
    std::unique_ptr<ScriptedInput> scripted_;
};

} // namespace engine
