#pragma once
// A car entity: its input part and attribute part are kept as they join, for the movement part
// to read. The car's scene object carries a rigid body, a capsule collider, the car entity and
// its parts (EntityInputComp, EntityCarAttributeComp, EntityMovementComp).
#include "ormek/Modules/EntitySys/EntityBase.h"
#include "ormek/Modules/EntitySys/EntityConifgBase.h"
#include "ormek/Modules/EntitySys/IEntityCar.h"

namespace ormek {

class EntityCar : public MonoEntityBase<EntityCarConifg> {
public:
    IEntityCarInput* InputComp = nullptr;
    IEntityCarAttributeComp* AttributeComp = nullptr;

    // Loads and appends COMP, then keeps it as the input part when it is one, otherwise as the
    // attribute part when it is one.
    void AddComp(IEntityComp* comp) override;

    void Serialize(engine::PrefabArchive& archive) override;
};

} // namespace ormek
