/*
 * Connects a scene component to the entity on its own object. Start finds the entity and calls its
 * AddComp, which calls back into Load; OnDestroy then uses the reference stored there to leave the
 * list.
 */
#include "ormek/Modules/EntitySys/EntityCompBase.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "ormek/Modules/EntitySys/EntityBase.h"

namespace ormek {

void MonoEntityCompBase<void>::Load(IEntity* entity) {
    Entity = entity;
    // Null when the entity is not a scene component, since the cast goes across to another base.
    EntityObject = dynamic_cast<engine::Behaviour*>(entity);
}

void MonoEntityCompBase<void>::Start() {
    auto* entity = gameObject()->GetComponent<MonoEntityBase<>>();
    if (!entity) {
        engine::Debug::LogWarning(gameObject()->name +
                                  ": an entity component without an entity on its object is "
                                  "skipped");
        return;
    }
    // An entity not yet born refuses the component, and Load is then not called.
    entity->AddComp(this);
}

void MonoEntityCompBase<void>::OnDestroy() {
    // The entity keeps plain pointers to its components: take this one off its list.
    if (auto* entity = dynamic_cast<MonoEntityBase<>*>(EntityObject.get()))
        entity->ForgetComp(this);
}

} // namespace ormek
