#pragma once
// A light composition scheme beside the actor framework: an entity holds a list of entity
// components; a component is loaded with its entity when it is added.
namespace ormek {

class IEntityComp;

class IEntity {
public:
    virtual ~IEntity() = default;
    // Makes the entity's component list; components are added after it.
    virtual void OnBirth() = 0;
    virtual void OnDeath() = 0;
    virtual void AddComp(IEntityComp* comp) = 0;
};

class IEntityComp {
public:
    virtual ~IEntityComp() = default;
    virtual void Load(IEntity* entity) = 0;
};

} // namespace ormek
