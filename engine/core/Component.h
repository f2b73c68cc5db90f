#pragma once
// Component: a part of a game object. Behaviour: a component that can be enabled and disabled
// and receives the frame-loop calls. Game scripts derive from Behaviour.
//
// Lifecycle, per component: Awake (once, when its object is first active in the hierarchy),
// OnEnable (each time it becomes active and enabled), Start (once, before its first
// FixedUpdate/Update), FixedUpdate / Update / LateUpdate while active and enabled, OnDisable,
// OnDestroy (once, at the end of the frame in which it was destroyed).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collision;
class Collider;
class PrefabArchive;

class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Reads or writes the properties that prefabs store. The base stores nothing.
    virtual void Serialize(PrefabArchive& archive) {}

    // Lifecycle calls (see the header comment). Built-in components use them too.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Whether this component counts as enabled (Behaviours can be switched off).
    virtual bool IsEnabledSelf() const { return true; }

    bool awakened() const { return awakened_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Lifecycle;
    GameObject* gameObject_ = nullptr;
    bool awakened_ = false;
    bool enableCalled_ = false; // OnEnable delivered and OnDisable not yet
    bool destroyCalled_ = false;
};

// A handle to a running routine of a behaviour.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool IsEnabledSelf() const override { return enabled_; }
    bool started() const { return started_; }

    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionStay(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerStay(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}

    // Runs ROUTINE to its first yield now, then on as the yields say. Routines stop when the
    // behaviour is destroyed or its object is deactivated.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine coroutine);
    void StopAllCoroutines();

    // Calls FN after DELAY seconds of game time (then every RATE seconds when RATE > 0).
    // KEY names the call for CancelInvoke / IsInvoking; an empty key matches every call.
    void Invoke(std::function<void()> fn, float delay, std::string key = {});
    void InvokeRepeating(std::function<void()> fn, float delay, float rate, std::string key = {});
    void CancelInvoke(const std::string& key = {});
    bool IsInvoking(const std::string& key = {}) const;

    void Serialize(PrefabArchive& archive) override;

private:
    friend class Engine;
    friend class Lifecycle;
    bool enabled_ = true;
    bool started_ = false;
    bool inStartList_ = false;
    int32_t activeIndex_ = -1; // slot in the engine's list of active behaviours
};

} // namespace engine

// GameObject completes the component templates above.
#include "engine/core/GameObject.h"
