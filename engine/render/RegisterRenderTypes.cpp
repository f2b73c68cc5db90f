/*
 * Registers the render components under the type names that prefabs use, after the core, asset and
 * UI types.
 */
#include "engine/render/RegisterRenderTypes.h"

#include "engine/assets/RegisterAssetTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/RegisterCoreTypes.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RegisterUiTypes.h"

namespace engine {

void RegisterRenderTypes() {
    // The static initializer runs its body once, so repeated calls register nothing again.
    // Changing a string below breaks prefabs that use the old name.
    static const bool done = [] {
        RegisterCoreTypes();
        RegisterAssetTypes();
        RegisterUiTypes();
        ComponentRegistry::Register<Light>("Light");
        ComponentRegistry::Register<MeshFilter>("MeshFilter");
        ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
        ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
        return true;
    }();
    (void)done;
}

} // namespace engine
