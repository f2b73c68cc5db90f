#pragma once
// Scene: a set of root objects. The engine keeps the active scene and a persistent scene
// for the objects kept across loads.
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;
GameObject* AttachGameObject(std::unique_ptr<GameObject> object, Transform* parent,
                             bool worldPositionStays);
// Puts ROOTS into the active scene together, then wakes them in order, so that every root
// of a freshly loaded scene exists when the first Awake runs.
void AttachSceneRoots(std::vector<std::unique_ptr<GameObject>> roots);

class Scene {
public:
    explicit Scene(std::string name, bool persistent = false);
    ~Scene();

    std::string name;
    std::string path; // where it was loaded from, for messages
    bool isLoaded() const { return true; }
    bool persistent() const { return persistent_; }

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const { return int(roots_.size()); }

    // Keeps OBJECT (its root, when OBJECT is a child) alive across scene loads.
    static void KeepAcrossLoads(GameObject* object);

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    friend GameObject* AttachGameObject(std::unique_ptr<GameObject>, Transform*, bool);
    friend void AttachSceneRoots(std::vector<std::unique_ptr<GameObject>>);
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool persistent_;
};

} // namespace engine
