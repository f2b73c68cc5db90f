#pragma once
// The car's input and attribute parts. Input: acceleration 1 while W (or the up arrow) is held,
// otherwise -1 while S (or the down arrow) is held, otherwise 0; steering from A/D or the left
// and right arrows; a hop asked for when space goes down.
#include "ormek/Modules/EntitySys/EntityCompBase.h"
#include "ormek/Modules/EntitySys/IEntityCar.h"

namespace ormek {

class EntityCar;

class EntityCarAttributeComp : public MonoEntityCompBase<EntityCar>,
                               public IEntityCarAttributeComp {
public:
    float hopHeight_ = 4; // upward speed of a hop, units per second
    float hopHeight() const override { return hopHeight_; }
    void Serialize(engine::PrefabArchive& archive) override;
};

class EntityInputComp : public MonoEntityCompBase<EntityCar>, public IEntityCarInput {
public:
    float m_Acceleration = 0;
    float m_Steering = 0;
    bool m_HopPressed = false;
    bool m_HopHeld = false;
    bool m_BoostPressed = false;
    bool m_FirePressed = false;

    float Acceleration() const override { return m_Acceleration; }
    bool HopPressed() const override { return m_HopPressed; }
    // The movement part consumes a hop once it has seen it, so one press makes one hop even
    // when several physics steps run in a frame.
    void ConsumeHop() { m_HopPressed = false; }

    void Update() override;
};

} // namespace ormek
