/*
 * Turns script calls into a queue of closures that Step plays back, running at most one per frame
 * and feeding its events to sink_. The calls only append, so composite ones like Click and Drag
 * are chains of smaller steps. The pointer_ and fingers_ fields change while the script is being
 * written, not while it plays: they hold where the script will have got to after its last step,
 * which is how Release and TouchUp know their position.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace engine {

ScriptedInput& ScriptedInput::Add(StepFn step) {
    steps_.push_back(std::move(step));
    return *this;
}

// One step that queues the whole list and finishes at once, so events passed together land in the
// same frame and those from separate calls do not.
ScriptedInput& ScriptedInput::Emit(std::vector<InputEvent> events) {
    return Add([this, events = std::move(events)](double) {
        for (auto& e : events)
            sink_.Enqueue(e);
        return true;
    });
}

void ScriptedInput::Step(double now) {
    if (steps_.empty()) {
        previousStep_ = now;
        return;
    }
    // The step may append more steps; copy it out so the vector can grow.
    StepFn step = steps_.front();
    if (step(now))
        steps_.pop_front();
    else
        steps_.front() = std::move(step);
    // Set after the step has run, so that a starting Glide still reads the time of the frame
    // before. The idle path above updates it too, or a glide added after a pause would start from
    // an old time.
    previousStep_ = now;
}

ScriptedInput& ScriptedInput::MoveTo(glm::vec2 p) {
    pointer_ = p;
    return Emit({InputEvent::MouseMove(p)});
}

ScriptedInput& ScriptedInput::Press(glm::vec2 p, int button) {
    pointer_ = p;
    return Emit({InputEvent::MouseMove(p), InputEvent::MouseDown(p, button)});
}

ScriptedInput& ScriptedInput::Release(int button) {
    return Emit({InputEvent::MouseUp(pointer_, button)});
}

ScriptedInput& ScriptedInput::Click(glm::vec2 p, int button) {
    Press(p, button);
    return Release(button);
}

ScriptedInput& ScriptedInput::Glide(glm::vec2 from, glm::vec2 to, float seconds,
                                    std::function<InputEvent(glm::vec2)> move) {
    // The glide starts at the time of the frame before its first one (the press), so its first
    // frame already moves.
    auto start = std::make_shared<double>(-1);
    // Step runs a copy of the closure, so the start time sits behind a shared_ptr that the copies
    // have in common; -1 marks it as not yet set.
    return Add([=, this](double now) {
        if (*start < 0) *start = previousStep_;
        // With a press at 1.00 s, a next frame at 1.02 s and a length of 0.1 s, t is 0.2 in the
        // first frame. Zero seconds gives 1 and a single move.
        double t = seconds > 0 ? (now - *start) / seconds : 1.0;
        t = std::clamp(t, 0.0, 1.0);
        sink_.Enqueue(move(from + (to - from) * float(t)));
        return t >= 1.0;
    });
}

ScriptedInput& ScriptedInput::Drag(glm::vec2 from, glm::vec2 to, float seconds, int button) {
    Press(from, button);
    Glide(from, to, seconds, [](glm::vec2 p) { return InputEvent::MouseMove(p); });
    // Glide leaves pointer_ alone, so the end point is recorded here for a later Release.
    pointer_ = to;
    return Emit({InputEvent::MouseUp(to, button)});
}

ScriptedInput& ScriptedInput::Scroll(glm::vec2 p, glm::vec2 delta) {
    pointer_ = p;
    return Emit({InputEvent::MouseMove(p), InputEvent::Scroll(p, delta)});
}

ScriptedInput& ScriptedInput::TouchDown(int finger, glm::vec2 p) {
    // Drops an earlier entry for the finger, keeping one position per finger.
    std::erase_if(fingers_, [&](auto& f) { return f.first == finger; });
    fingers_.push_back({finger, p});
    return Emit({InputEvent::TouchDown(finger, p)});
}

ScriptedInput& ScriptedInput::TouchMove(int finger, glm::vec2 p) {
    for (auto& f : fingers_)
        if (f.first == finger) f.second = p;
    return Emit({InputEvent::TouchMove(finger, p)});
}

ScriptedInput& ScriptedInput::TouchUp(int finger) {
    glm::vec2 p{0};
    for (auto& f : fingers_)
        if (f.first == finger) p = f.second;
    std::erase_if(fingers_, [&](auto& f) { return f.first == finger; });
    return Emit({InputEvent::TouchUp(finger, p)});
}

ScriptedInput& ScriptedInput::Tap(glm::vec2 p, int finger) {
    TouchDown(finger, p);
    return TouchUp(finger);
}

ScriptedInput& ScriptedInput::TouchDrag(glm::vec2 from, glm::vec2 to, float seconds, int finger) {
    TouchDown(finger, from);
    Glide(from, to, seconds, [finger](glm::vec2 p) { return InputEvent::TouchMove(finger, p); });
    // Brings the stored position to the end of the glide, because TouchUp lifts the finger
    // wherever fingers_ says it is.
    for (auto& f : fingers_)
        if (f.first == finger) f.second = to;
    return TouchUp(finger);
}

ScriptedInput& ScriptedInput::Key(KeyCode key, uint32_t modifiers) {
    KeyDown(key, modifiers);
    return KeyUp(key);
}

ScriptedInput& ScriptedInput::KeyDown(KeyCode key, uint32_t modifiers) {
    return Emit({InputEvent::KeyDown(key, modifiers)});
}

ScriptedInput& ScriptedInput::KeyUp(KeyCode key) {
    return Emit({InputEvent::KeyUp(key)});
}

ScriptedInput& ScriptedInput::Type(std::string utf8) {
    return Emit({InputEvent::Text(std::move(utf8))});
}

ScriptedInput& ScriptedInput::WaitFrames(int frames) {
    auto left = std::make_shared<int>(frames);
    // Counts the current frame: 3 goes 2, 1, 0 and ends in the third. Zero or less still takes one
    // frame.
    return Add([left](double) { return --*left <= 0; });
}

ScriptedInput& ScriptedInput::WaitSeconds(float seconds) {
    auto start = std::make_shared<double>(-1);
    return Add([=](double now) {
        // The wait counts from its own first frame, unlike Glide. The tiny slack below keeps
        // rounding from costing an extra frame.
        if (*start < 0) *start = now;
        return now - *start >= seconds - 1e-9;
    });
}

ScriptedInput& ScriptedInput::Events(std::vector<InputEvent> events) {
    return Emit(std::move(events));
}

} // namespace engine
