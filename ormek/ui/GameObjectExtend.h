#pragma once
// GameObjectExtend: the scene-object operations every view and module uses: paths, creating
// objects under a parent, parenting with a reset pose, clearing children, layers, and finding
// widgets of a panel by relative path.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
class Prefab;
}

namespace ormek {

class GameObjectExtend {
public:
    // "/" + name for a root object, else the parent's path + "/" + name ("/A/B/C").
    static std::string GetPath(const engine::Transform* current);
    static std::string GetPath(const engine::GameObject* current);

    // The component of that kind on GO, or a new one. By name: the type name prefabs use;
    // nullptr (error logged) when no component type has that name.
    static engine::Component* AddMissingComponent(engine::GameObject* go,
                                                  const std::string& componentType);
    template <class T> static T* AddMissingComponent(engine::GameObject* go) {
        if (!go) return nullptr;
        if (T* existing = go->GetComponent<T>()) return existing;
        return go->AddComponent<T>();
    }
    template <class T> static T* AddMissingComponent(engine::Transform* tr) {
        return tr ? AddMissingComponent<T>(tr->gameObject()) : nullptr;
    }

    // A copy of P; with a parent it is placed under it by SetParent. Only prefabs and scene
    // objects make scene objects: for any other asset (or nullptr) the result is nullptr.
    static engine::GameObject* CreateToParnt(const std::shared_ptr<engine::Asset>& p,
                                             engine::Transform* Parent);
    static engine::GameObject* CreateToParnt(const engine::Prefab* p, engine::Transform* Parent);
    static engine::GameObject* CreateToParnt(const engine::GameObject* p,
                                             engine::Transform* Parent);

    // Makes TARGET a child of PARENT at local position 0, local scale 1 and no local rotation,
    // or with the given local pose.
    static void SetParent(engine::Transform* Target, engine::Transform* Parent);
    static void SetParent(engine::GameObject* Target, engine::Transform* Parent);
    static void SetParent(engine::Transform* Target, engine::Transform* Parent, glm::vec3 Pos,
                          glm::vec3 Scale, glm::quat Rotation);
    static void SetParent(engine::GameObject* Target, engine::Transform* Parent, glm::vec3 Pos,
                          glm::vec3 Scale, glm::quat Rotation);

    // A new object NAME under PARENT carrying the named component types (or the types Ts).
    static engine::GameObject* CreateChild(engine::Transform* Parent, const std::string& name,
                                           const std::vector<std::string>& components = {});
    template <class... Ts>
    static engine::GameObject* CreateChild(engine::Transform* Parent, const std::string& name) {
        engine::GameObject* go = CreateChild(Parent, name);
        (go->AddComponent<Ts>(), ...);
        return go;
    }

    // Destroys every child of TARGET (at the end of the frame).
    static void ClearChilds(engine::Transform* Target);
    static void ClearChilds(engine::GameObject* Target);

    // Puts TARGET and all its descendants on a layer, by name or number; an unknown name or
    // a number outside 0..31 is logged and changes nothing.
    static void SetLayer(engine::GameObject* Target, const std::string& layer);
    static void SetLayer(engine::GameObject* Target, int layer);
    static void SetLayer(engine::Transform* Target, const std::string& layer);
    static void SetLayer(engine::Transform* Target, int layer);

    // Gives TARGET the world position and rotation of PARENT and local scale 1.
    static void SetTrans(engine::Transform* Target, engine::Transform* Parent);

    // Adds CALL to the click listeners of the button at CHILDPATH below TARGET ("" is TARGET
    // itself). Returns the listener id, or 0 (warning logged) when there is no such button.
    static uint64_t OnAddClick(engine::Transform* Target, const std::string& Childpath,
                               std::function<void()> call);
    static uint64_t OnAddClick(engine::GameObject* Target, const std::string& Childpath,
                               std::function<void()> call);

    // The component T of TARGET itself for an empty CHILDPATH, else of the descendant at that
    // relative path; nullptr when the descendant does not exist.
    template <class T>
    static T* OnSubmit(const engine::Transform* Target, const std::string& Childpath) {
        engine::Transform* found = FindChild(Target, Childpath);
        return found ? found->gameObject()->GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* OnSubmit(const engine::GameObject* Target, const std::string& Childpath) {
        return Target ? OnSubmit<T>(Target->transform(), Childpath) : nullptr;
    }

private:
    static engine::Transform* FindChild(const engine::Transform* Target,
                                        const std::string& Childpath);
};

} // namespace ormek
