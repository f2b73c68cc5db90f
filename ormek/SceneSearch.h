#pragma once
// Finding a component anywhere in the loaded scenes (the active one and the one kept across
// loads), for the singletons that adopt an existing object.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace ormek {

// The first component of class T on an active object, in scene and hierarchy order; nullptr
// when there is none or no engine runs.
template <class T> T* FindComponentInScenes() {
    auto* engine = engine::Engine::CurrentOrNull();
    if (!engine) return nullptr;
    for (engine::Scene* scene : engine->loadedScenes())
        for (auto& root : scene->roots())
            if (!root->IsDestroyPending())
                if (T* found = root->GetComponentInChildren<T>()) return found;
    return nullptr;
}

} // namespace ormek
