/*
 * Registers Camera and Transform by name inside a function-local static's initialiser, so later
 * calls skip the work and concurrent first calls wait.
 */
#include "engine/core/RegisterCoreTypes.h"

#include "engine/core/Camera.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Transform.h"

namespace engine {

void RegisterCoreTypes() {
    static const bool done = [] {
        ComponentRegistry::Register<Camera>("Camera");
        ComponentRegistry::Register<Transform>("Transform");
        return true;
    }();
    (void)done;
}

} // namespace engine
