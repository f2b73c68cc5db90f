/*
 * Lists a scene's live roots and hands a root over to the persistent scene.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Scene::Scene(std::string n, bool persistent) : name(std::move(n)), persistent_(persistent) {}
// Defined here because destroying roots_ needs the complete GameObject type, which the header only
// forward-declares.
Scene::~Scene() = default;

// Roots awaiting destruction still sit in roots_, so this list can be shorter than rootCount().
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& r : roots_)
        if (!r->IsDestroyPending()) out.push_back(r.get());
    return out;
}

void Scene::KeepAcrossLoads(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent()) root = root->parent();
    Scene* from = root->scene_;
    Scene& to = Engine::Current().persistentScene();
    if (!from || from == &to) return;
    for (auto it = from->roots_.begin(); it != from->roots_.end(); ++it)
        if (it->get() == root) {
            // Ownership is taken out first; erasing a filled slot would delete the object.
            auto holder = std::move(*it);
            from->roots_.erase(it);
            root->scene_ = &to;
            to.roots_.push_back(std::move(holder));
            return;
        }
}

} // namespace engine
