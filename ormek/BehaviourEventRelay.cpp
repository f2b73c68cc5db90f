/*
 * Forwards each engine event to the callback stored for it. The test before each call is needed
 * because calling an empty std::function throws, and callbacks may be left unset or cleared at any
 * time between events.
 */
#include "ormek/BehaviourEventRelay.h"

namespace ormek {

void BehaviourEventRelay::Awake() {
    if (awake) awake();
}
void BehaviourEventRelay::Start() {
    if (start) start();
}
void BehaviourEventRelay::Update() {
    if (update) update();
}
void BehaviourEventRelay::FixedUpdate() {
    if (fixedUpdate) fixedUpdate();
}
void BehaviourEventRelay::LateUpdate() {
    if (lateUpdate) lateUpdate();
}
void BehaviourEventRelay::OnTriggerEnter(engine::Collider* other) {
    if (triggerEnter) triggerEnter(other);
}
void BehaviourEventRelay::OnTriggerStay(engine::Collider* other) {
    if (triggerStay) triggerStay(other);
}
void BehaviourEventRelay::OnTriggerExit(engine::Collider* other) {
    if (triggerExit) triggerExit(other);
}

} // namespace ormek
