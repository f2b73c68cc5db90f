#pragma once
// A component singleton: T::Instance() is the stored instance, else the first T found in the
// loaded scenes, else a new scene object named after T carrying a T, whose Init() is then
// called. A T built from a scene or object template (with IsDontDestroyOnLoad set there)
// keeps its object across scene loads.
//
//   class HudManager : public ManagerMonoSingleton<HudManager> { ... };
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "ormek/SceneSearch.h"
#include "ormek/TypeName.h"

namespace ormek {

template <class T> class ManagerMonoSingleton : public engine::Behaviour {
public:
    bool IsDontDestroyOnLoad = false;

    static T* Instance() {
        if (T* existing = instance_.get()) return existing;
        if (T* found = FindComponentInScenes<T>()) {
            instance_ = found;
            return found;
        }
        auto* object = engine::GameObject::Create(ShortTypeName<T>());
        T* made = object->template AddComponent<T>();
        instance_ = made;
        made->Init();
        return made;
    }
    static void ResetInstance() { instance_.Reset(); }

    virtual void Init() {}

    void Awake() override {
        if (IsDontDestroyOnLoad) engine::Scene::KeepAcrossLoads(gameObject());
    }
    void Serialize(engine::PrefabArchive& archive) override {
        engine::Behaviour::Serialize(archive);
        archive.Field("IsDontDestroyOnLoad", IsDontDestroyOnLoad);
    }

private:
    inline static engine::Ref<T> instance_;
};

} // namespace ormek
