/*
 * Passes a behaviour's routine, timed-call and enable requests to the engine and lifecycle code,
 * with the behaviour itself as their owner. The engine is looked up on each call; without one,
 * requests are dropped and IsInvoking is false. A component without a game object has a null
 * transform and an empty tag.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Prefab.h"

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::tag() const {
    static const std::string none;
    return gameObject_ ? gameObject_->tag : none;
}

bool Component::CompareTag(std::string_view t) const { return tag() == t; }

Behaviour::~Behaviour() {
    // A negative index means the engine does not list this behaviour, so there is no entry to
    // remove.
    if (activeIndex_ >= 0)
        if (auto* e = Engine::CurrentOrNull()) e->UnregisterActive(this);
}

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before Awake, or in an inactive hierarchy, only the flag changes and no OnEnable or
    // OnDisable is sent from here.
    if (!gameObject() || !gameObject()->activeInHierarchy() || !awakened()) return;
    if (on) Lifecycle::EnableComponent(this);
    else Lifecycle::DisableComponent(this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    auto* e = Engine::CurrentOrNull();
    // The empty handle has id 0 and tests false.
    if (!e) return {};
    return Coroutine{e->StartCoroutine(this, std::move(routine))};
}

void Behaviour::StopCoroutine(Coroutine coroutine) {
    if (auto* e = Engine::CurrentOrNull()) e->StopCoroutine(this, coroutine.id);
}

void Behaviour::StopAllCoroutines() {
    if (auto* e = Engine::CurrentOrNull()) e->StopCoroutines(this);
}

void Behaviour::Invoke(std::function<void()> fn, float delay, std::string key) {
    // The rate of 0 makes this a single call, which InvokeRepeating also gives when its rate is 0.
    if (auto* e = Engine::CurrentOrNull()) e->AddInvoke(this, std::move(fn), delay, 0, std::move(key));
}

void Behaviour::InvokeRepeating(std::function<void()> fn, float delay, float rate,
                                std::string key) {
    if (auto* e = Engine::CurrentOrNull())
        e->AddInvoke(this, std::move(fn), delay, rate, std::move(key));
}

void Behaviour::CancelInvoke(const std::string& key) {
    if (auto* e = Engine::CurrentOrNull()) e->CancelInvoke(this, key);
}

bool Behaviour::IsInvoking(const std::string& key) const {
    auto* e = Engine::CurrentOrNull();
    return e && e->IsInvoking(this, key);
}

void Behaviour::Serialize(PrefabArchive& archive) { archive.Field("enabled", enabled_); }

} // namespace engine
