#pragma once
// Entity components. EntityCompBase is a plain object; MonoEntityCompBase is a scene component
// that, when it starts, joins the MonoEntityBase on its own scene object (a warning, and it
// stays alone, when there is none). The typed variants <E> keep the entity as class E (empty
// for another class).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "ormek/Modules/EntitySys/IEntity.h"

namespace ormek {

template <class E = void> class EntityCompBase;

template <> class EntityCompBase<void> : public IEntityComp {
public:
    IEntity* Entity = nullptr;
    void Load(IEntity* entity) override { Entity = entity; }
};

template <class E> class EntityCompBase : public EntityCompBase<void> {
public:
    E* Entity = nullptr;
    void Load(IEntity* entity) override {
        EntityCompBase<void>::Load(entity);
        Entity = dynamic_cast<E*>(entity);
    }
};

template <class E = void> class MonoEntityCompBase;

template <> class MonoEntityCompBase<void> : public engine::Behaviour, public IEntityComp {
public:
    // The entity this component joined; reads as null once it is gone.
    engine::Ref<engine::Behaviour> EntityObject;
    IEntity* Entity = nullptr;

    void Load(IEntity* entity) override;
    void Start() override;
    void OnDestroy() override;
};

template <class E> class MonoEntityCompBase : public MonoEntityCompBase<void> {
public:
    engine::Ref<E> Entity;
    void Load(IEntity* entity) override {
        MonoEntityCompBase<void>::Load(entity);
        Entity = dynamic_cast<E*>(entity);
    }
};

} // namespace ormek
