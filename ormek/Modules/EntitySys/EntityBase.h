#pragma once
// Entities. EntityBase is a plain object; MonoEntityBase is a scene component that is born when
// it is created (Awake), so that the components on its scene object can join it when they
// start. Adding a component to an entity that is not born yet logs a warning and is skipped.
// EntityBase<C> / MonoEntityBase<C> also keep a configuration row.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "ormek/Modules/EntitySys/IEntity.h"

namespace ormek {

// Logs the warning for a component added before its entity's birth.
void LogEntityNotBorn(const std::string& entityName);

template <class C = void> class EntityBase;

template <> class EntityBase<void> : public IEntity {
public:
    std::vector<IEntityComp*> comps;

    void OnBirth() override {
        comps.clear();
        born_ = true;
    }
    void OnDeath() override {}
    // Appends COMP without loading it.
    void AddComp(IEntityComp* comp) override {
        if (!born_) {
            LogEntityNotBorn("EntityBase");
            return;
        }
        if (comp) comps.push_back(comp);
    }
    bool IsBorn() const { return born_; }

private:
    bool born_ = false;
};

template <class C> class EntityBase : public EntityBase<void> {
public:
    C Config{};
    using EntityBase<void>::OnBirth;
    void OnBirth(const C& conifg) {
        Config = conifg;
        OnBirth();
    }
};

template <class C = void> class MonoEntityBase;

template <> class MonoEntityBase<void> : public engine::Behaviour, public IEntity {
public:
    std::vector<IEntityComp*> comps;

    void OnBirth() override {
        comps.clear();
        born_ = true;
    }
    void OnDeath() override {}
    // Loads COMP with this entity, then appends it.
    void AddComp(IEntityComp* comp) override;
    bool IsBorn() const { return born_; }
    // A component that leaves (destroyed) takes itself off the list.
    void ForgetComp(IEntityComp* comp);

    void Awake() override;

private:
    bool born_ = false;
};

template <class C> class MonoEntityBase : public MonoEntityBase<void> {
public:
    C Config{}; // set on the scene object
    using MonoEntityBase<void>::OnBirth;
    void OnBirth(const C& conifg) {
        Config = conifg;
        OnBirth();
    }
    void Awake() override { OnBirth(Config); }
};

} // namespace ormek
