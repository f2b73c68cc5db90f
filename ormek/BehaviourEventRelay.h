#pragma once
// Hands the engine's callbacks of one object to code that is not a component: each event
// calls its callback when one is set. The trigger events pass the other collider. (The engine
// has 3D physics only, so there are no 2D trigger events.)
#include <functional>

#include "engine/core/Component.h"

namespace engine {
class Collider;
}

namespace ormek {

class BehaviourEventRelay : public engine::Behaviour {
public:
    std::function<void()> awake;       // when the engine creates the component
    std::function<void()> start;       // before its first frame
    std::function<void()> update;      // each frame
    std::function<void()> fixedUpdate; // each physics step
    std::function<void()> lateUpdate;  // after each frame's updates
    std::function<void(engine::Collider* other)> triggerEnter;
    std::function<void(engine::Collider* other)> triggerStay;
    std::function<void(engine::Collider* other)> triggerExit;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

} // namespace ormek
