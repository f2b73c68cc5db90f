/*
 * Registers the two audio components after the core and asset types, inside a static's
 * initialiser, so the block runs once and later calls do nothing.
 */
#include "engine/audio/RegisterAudioTypes.h"

#include "engine/assets/RegisterAssetTypes.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/RegisterCoreTypes.h"

namespace engine {

void RegisterAudioTypes() {
    static const bool done = [] {
        RegisterCoreTypes();
        RegisterAssetTypes();
        ComponentRegistry::Register<AudioSource>("AudioSource");
        ComponentRegistry::Register<AudioListener>("AudioListener");
        return true;
    }();
    (void)done;
}

} // namespace engine
