/*
 * Registers the core types, then the file and media asset kinds, once per process however often it
 * is called.
 */
#include "engine/assets/RegisterAssetTypes.h"

#include "engine/assets/AssetKinds.h"
#include "engine/core/RegisterCoreTypes.h"

namespace engine {

void RegisterAssetTypes() {
    static const bool done = [] {
        RegisterCoreTypes();
        RegisterFileAssetKinds();
        RegisterMediaAssetKinds();
        return true;
    }();
    (void)done;
}

} // namespace engine
