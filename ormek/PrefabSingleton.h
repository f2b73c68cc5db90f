#pragma once
// A singleton that lives in an object template: when the engine creates it, it keeps its
// object across scene loads if IsDontDestroyOnLoad is set, stores the T of its own object as
// the instance, then calls Init(). Instance() never creates one; it is empty until then.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace ormek {

template <class T> class PrefabSingleton : public engine::Behaviour {
public:
    bool IsDontDestroyOnLoad = false;

    static T* Instance() { return instance_.get(); }
    static void ResetInstance() { instance_.Reset(); }

    virtual void Init() {}

    void Awake() override {
        if (IsDontDestroyOnLoad) engine::Scene::KeepAcrossLoads(gameObject());
        instance_ = gameObject()->template GetComponent<T>();
        Init();
    }
    void Serialize(engine::PrefabArchive& archive) override {
        engine::Behaviour::Serialize(archive);
        archive.Field("IsDontDestroyOnLoad", IsDontDestroyOnLoad);
    }

private:
    inline static engine::Ref<T> instance_;
};

} // namespace ormek
