#pragma once
// Internal: delivers Awake / OnEnable / OnDisable / OnDestroy as objects enter, leave and
// change activity in a scene.
namespace engine {

class GameObject;
class Component;

class Lifecycle {
public:
    // OBJECT (and its subtree) became active in a scene.
    static void Activate(GameObject* object);
    // OBJECT's subtree stops being active.
    static void Deactivate(GameObject* object);
    // A component was added to an object that is active in a scene.
    static void ComponentAdded(Component* component);
    static void EnableComponent(Component* component);
    static void DisableComponent(Component* component);
    // OnDisable (if enabled) and OnDestroy (if awake) for the whole subtree.
    static void Teardown(GameObject* object);
    static void TeardownComponent(Component* component);
};

} // namespace engine
