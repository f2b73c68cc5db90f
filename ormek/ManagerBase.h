#pragma once
// The root manager's base: the registry of started modules and the singleton access to the one
// root component M. M::Instance() adopts a root component that already sits in a scene, else
// creates a scene object named after M carrying one; either way the component is initialised
// once (Init) before it is handed out.
#include <memory>
#include <nlohmann/ordered_map.hpp>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "ormek/Args.h"
#include "ormek/ModuleManagerBase.h"
#include "ormek/SceneSearch.h"
#include "ormek/TypeName.h"

namespace ormek {

template <class M, class BaseC> class ManagerBase : public ModuleManagerBase {
public:
    // Name -> started module, in registration order. Changes at once (unlike the dispatch
    // table, which takes changes between passes).
    nlohmann::ordered_map<std::string, std::shared_ptr<BaseC>> Modules;

    static M* Instance() {
        if (M* existing = instance_.get()) return existing;
        M* root = FindComponentInScenes<M>();
        if (!root) {
            // Awake of the new component adopts it (see Awake).
            auto* object = engine::GameObject::Create(ShortTypeName<M>());
            root = object->template AddComponent<M>();
        }
        Adopt(root);
        return root;
    }
    // For tests: forget the instance (the component itself stays where it is).
    static void ResetInstance() { instance_.Reset(); }

    virtual void StartModuleObj(const std::string& moduleName, std::shared_ptr<BaseC> Mdule,
                                ModelLoadBackCall BackCall = {}, Args _Agr = {}) = 0;
    virtual void StartModuleForName(const std::string& nameSpace, const std::string& moduleName,
                                    ModelLoadBackCall BackCall = {}, Args _Agr = {}) = 0;
    virtual void CloseModuleForName(const std::string& moduleName) = 0;

    // A root component created by the engine (from a scene) becomes the instance when there is
    // none yet.
    void Awake() override {
        if (!instance_) Adopt(static_cast<M*>(this));
    }

private:
    static void Adopt(M* root) {
        instance_ = root;
        if (!root->initialised()) root->Init();
    }
    inline static engine::Ref<M> instance_;
};

} // namespace ormek
