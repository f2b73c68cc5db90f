/*
 * Static helpers for scene objects, in which overloads taking other argument types forward to the
 * one that does the work. Objects created under a parent pass through SetParent, so they start
 * with a reset local pose whatever their source had. GetPath supplies readable locations for log
 * messages, and FindChild resolves the relative paths used to reach a panel's widgets. Null
 * targets are tolerated, while unknown component or layer names are logged.
 */
#include "ormek/ui/GameObjectExtend.h"

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"

namespace ormek {

using engine::GameObject;
using engine::Transform;

std::string GameObjectExtend::GetPath(const Transform* current) {
    if (!current) return {};
    const Transform* parent = current->parent();
    std::string own = "/" + current->gameObject()->name;
    // The recursion ends at the root, so ancestors come first: for B under A, "/A" is built and
    // then "/B" appended.
    return parent ? GetPath(parent) + own : own;
}

std::string GameObjectExtend::GetPath(const GameObject* current) {
    return current ? GetPath(current->transform()) : std::string();
}

engine::Component* GameObjectExtend::AddMissingComponent(GameObject* go,
                                                         const std::string& componentType) {
    if (!go) return nullptr;
    for (auto& c : go->components()) {
        const std::string* type = engine::ComponentRegistry::NameOf(*c);
        // A component already waiting to be destroyed is passed over, since returning it would
        // hand the caller something about to vanish.
        if (type && *type == componentType && !c->IsDestroyPending()) return c.get();
    }
    auto made = engine::ComponentRegistry::Create(componentType);
    if (!made) {
        engine::Debug::LogError("AddMissingComponent: no component type named " + componentType);
        return nullptr;
    }
    return go->AddComponent(std::move(made));
}

GameObject* GameObjectExtend::CreateToParnt(const std::shared_ptr<engine::Asset>& p,
                                            Transform* Parent) {
    // The cast gives null for an empty pointer and for an asset that is not a prefab; the overload
    // below turns that into a null result.
    return CreateToParnt(dynamic_cast<const engine::Prefab*>(p.get()), Parent);
}

GameObject* GameObjectExtend::CreateToParnt(const engine::Prefab* p, Transform* Parent) {
    if (!p) return nullptr;
    // Built under the parent straight away, so the copy wakes up in its final place.
    GameObject* copy = engine::Instantiate(*p, Parent, false);
    // Replaces the root pose the prefab was saved with. Without a parent the copy keeps the pose
    // Instantiate gave it.
    if (copy && Parent) SetParent(copy, Parent);
    return copy;
}

GameObject* GameObjectExtend::CreateToParnt(const GameObject* p, Transform* Parent) {
    if (!p) return nullptr;
    GameObject* copy = engine::Instantiate(p, Parent, false);
    if (copy && Parent) SetParent(copy, Parent);
    return copy;
}

void GameObjectExtend::SetParent(Transform* Target, Transform* Parent) {
    // glm::quat takes w first, so (1, 0, 0, 0) is the identity rotation.
    SetParent(Target, Parent, glm::vec3(0), glm::vec3(1), glm::quat(1, 0, 0, 0));
}

void GameObjectExtend::SetParent(GameObject* Target, Transform* Parent) {
    if (Target) SetParent(Target->transform(), Parent);
}

void GameObjectExtend::SetParent(Transform* Target, Transform* Parent, glm::vec3 Pos,
                                 glm::vec3 Scale, glm::quat Rotation) {
    if (!Target) return;
    // Parenting comes first because the three values that follow are local to the new parent.
    Target->SetParent(Parent, false);
    Target->SetLocalPosition(Pos);
    Target->SetLocalScale(Scale);
    Target->SetLocalRotation(Rotation);
}

void GameObjectExtend::SetParent(GameObject* Target, Transform* Parent, glm::vec3 Pos,
                                 glm::vec3 Scale, glm::quat Rotation) {
    if (Target) SetParent(Target->transform(), Parent, Pos, Scale, Rotation);
}

GameObject* GameObjectExtend::CreateChild(Transform* Parent, const std::string& name,
                                          const std::vector<std::string>& components) {
    GameObject* go = GameObject::Create(name);
    // A type listed twice is added once, and an unknown type is logged and skipped while the
    // object is still created.
    for (auto& type : components)
        AddMissingComponent(go, type);
    SetParent(go, Parent);
    return go;
}

void GameObjectExtend::ClearChilds(Transform* Target) {
    if (!Target) return;
    // Destruction waits for the end of the frame, so the list can be walked while its members are
    // being marked. Children already marked are not destroyed again.
    for (auto& child : Target->gameObject()->children())
        if (!child->IsDestroyPending()) engine::Destroy(child.get());
}

void GameObjectExtend::ClearChilds(GameObject* Target) {
    if (Target) ClearChilds(Target->transform());
}

namespace {

// Recurses through the whole subtree, inactive objects included. It checks neither argument, so
// callers must first reject a null object and a layer out of range.
void SetLayerTree(GameObject* go, int layer) {
    go->layer = layer;
    for (auto& child : go->children())
        SetLayerTree(child.get(), layer);
}

} // namespace

void GameObjectExtend::SetLayer(GameObject* Target, const std::string& layer) {
    if (!Target) return;
    int number = engine::LayerMask::NameToLayer(layer);
    // A negative number means the name is unknown; returning here keeps it from being written to
    // the tree.
    if (number < 0) {
        engine::Debug::LogError("SetLayer: no layer named " + layer);
        return;
    }
    SetLayerTree(Target, number);
}

void GameObjectExtend::SetLayer(GameObject* Target, int layer) {
    if (!Target) return;
    if (layer < 0 || layer >= engine::LayerMask::kCount) {
        engine::Debug::LogError("SetLayer: layer " + std::to_string(layer) + " is outside 0..31");
        return;
    }
    SetLayerTree(Target, layer);
}

void GameObjectExtend::SetLayer(Transform* Target, const std::string& layer) {
    if (Target) SetLayer(Target->gameObject(), layer);
}

void GameObjectExtend::SetLayer(Transform* Target, int layer) {
    if (Target) SetLayer(Target->gameObject(), layer);
}

void GameObjectExtend::SetTrans(Transform* Target, Transform* Parent) {
    if (!Target || !Parent) return;
    // Parent serves only as a source of the pose: Target stays where it is in the hierarchy. Its
    // scale is local, so its own ancestors still affect its final size.
    Target->SetPositionAndRotation(Parent->position(), Parent->rotation());
    Target->SetLocalScale(glm::vec3(1));
}

uint64_t GameObjectExtend::OnAddClick(Transform* Target, const std::string& Childpath,
                                      std::function<void()> call) {
    auto* button = OnSubmit<engine::Button>(Target, Childpath);
    if (!button) {
        // A null Target also ends here; its path is empty, so for child "Ok" the warning reads
        // "/Ok".
        engine::Debug::LogWarning("OnAddClick: no button at " + GetPath(Target) + "/" + Childpath);
        return 0;
    }
    return button->onClick.AddListener(std::move(call));
}

uint64_t GameObjectExtend::OnAddClick(GameObject* Target, const std::string& Childpath,
                                      std::function<void()> call) {
    // Null is passed on rather than returned early, so that the warning is still logged.
    return OnAddClick(Target ? Target->transform() : nullptr, Childpath, std::move(call));
}

Transform* GameObjectExtend::FindChild(const Transform* Target, const std::string& Childpath) {
    if (!Target) return nullptr;
    if (Childpath.empty()) return const_cast<Transform*>(Target);
    return Target->Find(Childpath);
}

} // namespace ormek
