/*
 * Ties a car to its parts, saves their settings and turns the keyboard into driving input. AddComp
 * runs as each part joins, while Update refreshes the input state every frame for others to read.
 */
#include "ormek/Modules/EntitySys/EntityCar.h"

#include "engine/core/Prefab.h"
#include "engine/input/Input.h"
#include "ormek/Modules/EntitySys/EntityCarParts.h"

namespace ormek {

void EntityCar::AddComp(IEntityComp* comp) {
    // The base call returns nothing, so an unchanged count is how a refused component (null, or
    // added before birth) is noticed.
    size_t before = comps.size();
    MonoEntityBase<EntityCarConifg>::AddComp(comp);
    if (comps.size() == before) return; // skipped
    // A part of both kinds is kept only as input, and a later part of the same kind replaces the
    // earlier one.
    if (auto* input = dynamic_cast<IEntityCarInput*>(comp))
        InputComp = input;
    else if (auto* attributes = dynamic_cast<IEntityCarAttributeComp*>(comp))
        AttributeComp = attributes;
}

void EntityCar::Serialize(engine::PrefabArchive& ar) {
    MonoEntityBase<EntityCarConifg>::Serialize(ar);
    ar.Field("configId", Config.Id);
    ar.Field("seppd", Config.Seppd);
}

void EntityCarAttributeComp::Serialize(engine::PrefabArchive& ar) {
    MonoEntityCompBase<EntityCar>::Serialize(ar);
    ar.Field("hopHeight", hopHeight_);
}

void EntityInputComp::Update() {
    using engine::Input;
    using engine::KeyCode;
    bool forward = Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::UpArrow);
    bool back = Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::DownArrow);
    // Forward wins when both directions are held, whereas opposite steering keys cancel out: 1 - 1
    // = 0.
    m_Acceleration = forward ? 1.0f : back ? -1.0f : 0.0f;
    bool right = Input::GetKey(KeyCode::D) || Input::GetKey(KeyCode::RightArrow);
    bool left = Input::GetKey(KeyCode::A) || Input::GetKey(KeyCode::LeftArrow);
    m_Steering = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
    // Only ever set here, since the key-down state lasts one frame and a physics step may come
    // later; ConsumeHop clears it.
    if (Input::GetKeyDown(KeyCode::Space)) m_HopPressed = true;
    m_HopHeld = Input::GetKey(KeyCode::Space);
}

} // namespace ormek
