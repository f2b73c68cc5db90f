/*
 * Turns one pointer into motion of the top on the same object. Each frame a press state comes from
 * the override function or from the engine's input, and Update acts on it while a battle runs. A
 * press stores an anchor, a held press moves the transform directly, and a release pushes the
 * rigidbody along the last direction.
 */
#include "game/battle/PlayerInput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/TuoluoModule.h"
#include "game/battle/TuoLuoItem.h"

PlayerInput::Pointer (*PlayerInput::OverridePointer)(PlayerInput&) = nullptr;

namespace {

PlayerInput::Pointer ReadPointer() {
    PlayerInput::Pointer p;
    if (engine::Input::touchCount() > 0) {
        engine::Touch touch = engine::Input::GetTouch(0);
        p.position = touch.position;
        p.down = touch.phase == engine::TouchPhase::Began;
        // A cancelled touch counts as a release too, so an interrupted drag still ends with the
        // push.
        p.up =
            touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled;
        p.held = !p.up;
        return p;
    }
    p.position = engine::Input::mousePosition();
    p.down = engine::Input::GetMouseButtonDown(0);
    p.held = engine::Input::GetMouseButton(0);
    p.up = engine::Input::GetMouseButtonUp(0);
    return p;
}

} // namespace

void PlayerInput::Start() {
    tuoLuo = GetComponent<TuoLuoItem>();
    if (auto* top = tuoLuo.get()) {
        top->isMove = true;
        top->Direction = glm::vec3(0);
        top->IsPlayer = true;
    }
}

void PlayerInput::Update() {
    TuoLuoItem* top = tuoLuo.get();
    auto* game = TuoluoModule::InstanceOrNull();
    if (!top || !game || !game->IsBattle()) return;
    Pointer p = OverridePointer ? OverridePointer(*this) : ReadPointer();
    if (p.down) {
        startPosition = {p.position.x, p.position.y, 0};
        return;
    }
    if (p.held) {
        // Anchor minus pointer, with screen y mapped to world z: a press at (500, 800) dragged to
        // (500, 700) gives (0, 0, 100).
        top->Direction = {startPosition.x - p.position.x, 0, startPosition.y - p.position.y};
        if (glm::length(top->Direction) > 0.1f)
            top->transform()->Translate(glm::normalize(top->Direction) * top->Speed() *
                                            engine::Time::deltaTime() * 0.5f,
                                        false);
    }
    // The frame of the release is not a held one, so this uses the direction of the last held
    // frame; the length test keeps normalize from dividing by zero.
    if (p.up && glm::length(top->Direction) > 0) {
        if (auto* body = top->rbody.get())
            body->AddForce(glm::normalize(top->Direction) * top->Speed() * 0.5f,
                           engine::ForceMode::Force);
    }
}
