/*
 * Turns queued input events into a per-frame state that the static Input calls read. Enqueue may
 * come from any thread and only appends to the queue. At frame start InputSystem clears the
 * one-frame values, steps the scripted input, then applies the queue in arrival order. The mutex
 * guards the queue alone, so the state should be read on the thread that runs the frame.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/ScriptedInput.h"

namespace engine {

namespace {
const InputSystem::State& S() {
    return InputSystem::Current().state();
}
bool ValidButton(int b) {
    return b >= 0 && b < 3;
}
bool ValidKey(KeyCode k) {
    // Checked before the bitset is touched, since test() throws when out of range. Key 0 is
    // refused too, so it never reads as pressed.
    return int(k) > 0 && int(k) < kKeyCodeCount;
}
} // namespace

// --- Input -----------------------------------------------------------------------------------

glm::vec2 Input::mousePosition() {
    return S().mousePosition;
}
glm::vec2 Input::mouseDelta() {
    return S().mouseDelta;
}
bool Input::mousePresent() {
    return S().mousePresent;
}
bool Input::GetMouseButton(int b) {
    return ValidButton(b) && S().mouseHeld[b];
}
bool Input::GetMouseButtonDown(int b) {
    return ValidButton(b) && S().mouseDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return ValidButton(b) && S().mouseUp[b];
}
glm::vec2 Input::mouseScrollDelta() {
    return S().scroll;
}

int Input::touchCount() {
    return int(S().touches.size());
}
Touch Input::GetTouch(int index) {
    auto& t = S().touches;
    // A bad index gives a default Touch, so callers need not check against touchCount() first.
    return index >= 0 && index < int(t.size()) ? t[index] : Touch{};
}
const std::vector<Touch>& Input::touches() {
    return S().touches;
}

bool Input::GetKey(KeyCode k) {
    return ValidKey(k) && S().keysHeld.test(size_t(k));
}
bool Input::GetKeyDown(KeyCode k) {
    return ValidKey(k) && S().keysDown.test(size_t(k));
}
bool Input::GetKeyUp(KeyCode k) {
    return ValidKey(k) && S().keysUp.test(size_t(k));
}
bool Input::anyKey() {
    auto& s = S();
    return s.keysHeld.any() || s.mouseHeld[0] || s.mouseHeld[1] || s.mouseHeld[2];
}
bool Input::anyKeyDown() {
    auto& s = S();
    return s.keysDown.any() || s.mouseDown[0] || s.mouseDown[1] || s.mouseDown[2];
}
const std::string& Input::inputString() {
    return S().text;
}
const std::vector<InputEvent>& Input::frameEvents() {
    return S().events;
}

void Input::Enqueue(InputEvent event) {
    InputSystem::Current().Enqueue(std::move(event));
}
ScriptedInput& Input::Scripted() {
    return InputSystem::Current().scripted();
}

// --- InputSystem -----------------------------------------------------------------------------

InputSystem::InputSystem() : scripted_(std::make_unique<ScriptedInput>(*this)) {}
InputSystem::~InputSystem() = default;

InputSystem& InputSystem::Current() {
    return Engine::Current().EnsureSystem<InputSystem>();
}

void InputSystem::Enqueue(InputEvent event) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(event));
}

void InputSystem::OnFrameStart() {
    // The order matters: clearing after Apply would wipe this frame's presses, and stepping the
    // script before Apply lets events it queues count in this same frame.
    BeginFrame();
    scripted_->Step(Engine::Current().time().unscaledTime);
    Apply();
}

void InputSystem::BeginFrame() {
    auto& s = state_;
    s.mouseDelta = {0, 0};
    // Only the down and up edges are cleared; held buttons and keys last until their release
    // arrives.
    for (int b = 0; b < 3; ++b)
        s.mouseDown[b] = s.mouseUp[b] = false;
    s.scroll = {0, 0};
    s.keysDown.reset();
    s.keysUp.reset();
    s.text.clear();
    s.events.clear();
    // Lifted fingers stay one frame with their last phase, then go.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // A finger that sends nothing this frame reads as Stationary with no movement; TouchMove
    // changes that later in the frame.
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
        t.beganThisFrame = false;
    }
}

void InputSystem::Apply() {
    std::deque<InputEvent> events;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short. Events queued while these are applied wait for the next
        // frame.
        events.swap(queue_);
    }
    for (auto& e : events)
        ApplyOne(e);
}

uint32_t InputSystem::HeldModifiers() const {
    // Either the left or the right key is enough to set a modifier's bit.
    auto held = [&](KeyCode k) { return state_.keysHeld.test(size_t(k)); };
    uint32_t m = 0;
    if (held(KeyCode::LeftShift) || held(KeyCode::RightShift)) m |= kModShift;
    if (held(KeyCode::LeftControl) || held(KeyCode::RightControl)) m |= kModControl;
    if (held(KeyCode::LeftAlt) || held(KeyCode::RightAlt)) m |= kModAlt;
    if (held(KeyCode::LeftCommand) || held(KeyCode::RightCommand)) m |= kModCommand;
    return m;
}

void InputSystem::ApplyOne(InputEvent& e) {
    auto& s = state_;
    auto movePointer = [&](glm::vec2 p) {
        // Movement adds up over the frame: moves from x 10 to 13 and then 18 give a delta of 8.
        s.mouseDelta += p - s.mousePosition;
        s.mousePosition = p;
        s.mousePresent = true;
    };
    auto findTouch = [&](int finger) -> Touch* {
        for (auto& t : s.touches)
            if (t.fingerId == finger) return &t;
        return nullptr;
    };
    switch (e.type) {
    case InputEventType::MouseMove:
        movePointer(e.position);
        break;
    case InputEventType::MouseDown:
        movePointer(e.position);
        // A second press without a release sets no new edge. A press and release within one frame
        // leave both mouseDown and mouseUp set and mouseHeld clear, so quick clicks are not lost.
        if (ValidButton(e.button) && !s.mouseHeld[e.button]) {
            s.mouseHeld[e.button] = true;
            s.mouseDown[e.button] = true;
        }
        break;
    case InputEventType::MouseUp:
        movePointer(e.position);
        if (ValidButton(e.button) && s.mouseHeld[e.button]) {
            s.mouseHeld[e.button] = false;
            s.mouseUp[e.button] = true;
        }
        break;
    case InputEventType::Scroll:
        movePointer(e.position);
        s.scroll += e.delta;
        break;
    case InputEventType::KeyDown:
        // Adds the modifiers held before this key: Shift followed by A marks the A event with
        // kModShift. The event is changed in place, so the copy in the frame's list carries them
        // too.
        e.modifiers |= HeldModifiers();
        // Key repeats stop here, so GetKeyDown fires once per press, though each repeat is still
        // listed in frameEvents().
        if (ValidKey(e.key) && !s.keysHeld.test(size_t(e.key))) {
            s.keysHeld.set(size_t(e.key));
            s.keysDown.set(size_t(e.key));
        }
        break;
    case InputEventType::KeyUp:
        if (ValidKey(e.key) && s.keysHeld.test(size_t(e.key))) {
            s.keysHeld.reset(size_t(e.key));
            s.keysUp.set(size_t(e.key));
        }
        break;
    case InputEventType::Text:
        s.text += e.text;
        break;
    case InputEventType::TouchDown: {
        // Reuses the entry of a finger already listed, keeping one per finger id. A finger lifted
        // and set down again in one frame therefore shows Began, and its Ended is overwritten.
        Touch* t = findTouch(e.finger);
        if (!t) {
            s.touches.push_back({});
            t = &s.touches.back();
        }
        *t = Touch{e.finger, e.position, {0, 0}, TouchPhase::Began, true};
        break;
    }
    case InputEventType::TouchMove:
        if (Touch* t = findTouch(e.finger); t && t->phase != TouchPhase::Ended) {
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            // Began outlasts moves in the same frame, so a finger that lands and slides at once is
            // still seen to begin, with the slide in deltaPosition.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
    case InputEventType::TouchUp:
    case InputEventType::TouchCancel:
        if (Touch* t = findTouch(e.finger)) {
            // A cancel leaves the touch at its last known position; only a lift takes the event's.
            if (e.type == InputEventType::TouchUp) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
            }
            // The touch stays listed so this frame can see how it finished; the next BeginFrame
            // removes it.
            t->phase = e.type == InputEventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        }
        break;
    }
    // Events that changed no state are listed as well, in the order they were applied.
    s.events.push_back(e);
}

} // namespace engine
