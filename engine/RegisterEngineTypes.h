#pragma once
// Everything the engine parts register: component types for prefabs and copies, and asset
// kinds for bundles. A program that links `engine` calls this (or the registration function of
// a library above it) before it reads a prefab, scene or bundle.
#include "engine/audio/RegisterAudioTypes.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/render/RegisterRenderTypes.h"
#include "engine/ui/RegisterUiTypes.h"

namespace engine {

// Safe to call more than once.
inline void RegisterEngineTypes() {
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    RegisterAudioTypes();
}

} // namespace engine
