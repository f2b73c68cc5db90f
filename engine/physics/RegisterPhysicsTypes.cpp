/*
 * Registers the collider types and the rigid body under their names, once per process however
 * often it is called. The work sits in the initializer of a function-local static, which runs on
 * the first call and makes concurrent callers wait until it is done.
 */
#include "engine/physics/RegisterPhysicsTypes.h"

#include "engine/assets/RegisterAssetTypes.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/RegisterCoreTypes.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CylinderCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

void RegisterPhysicsTypes() {
    static const bool done = [] {
        // Core and asset types come first, so a caller needs only this one call.
        RegisterCoreTypes();
        RegisterAssetTypes();
        ComponentRegistry::Register<SphereCollider>("SphereCollider");
        ComponentRegistry::Register<BoxCollider>("BoxCollider");
        ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
        ComponentRegistry::Register<CylinderCollider>("CylinderCollider");
        ComponentRegistry::Register<MeshCollider>("MeshCollider");
        ComponentRegistry::Register<Rigidbody>("Rigidbody");
        return true;
    }();
    (void)done;
}

} // namespace engine
