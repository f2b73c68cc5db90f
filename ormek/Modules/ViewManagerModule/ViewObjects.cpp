/*
 * Instantiates a template and neutralises its local transform, and sets a layer by walking the
 * object's subtree recursively.
 */
#include "ormek/Modules/ViewManagerModule/ViewObjects.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"

namespace ormek::viewobjects {

engine::GameObject* CreateToParnt(const engine::Prefab& Template, engine::Transform* Parent) {
    engine::GameObject* copy = engine::Instantiate(Template, Parent, false);
    // Without a parent the copy keeps the placement it was built with; a failed copy is passed on
    // as nullptr.
    if (copy && Parent) {
        engine::Transform* t = copy->transform();
        t->SetLocalPosition(glm::vec3(0));
        t->SetLocalScale(glm::vec3(1));
        t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
    return copy;
}

void SetLayer(engine::GameObject* Target, int layer) {
    if (!Target) return;
    Target->layer = layer;
    for (auto& child : Target->children())
        SetLayer(child.get(), layer);
}

} // namespace ormek::viewobjects
