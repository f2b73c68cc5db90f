#pragma once
// UGUIToggleColor: colours a set of graphics by the state of the toggle on the same object
// (OnColor while on, OffColor while off).
#include <cstdint>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"

namespace engine {
class Graphic;
class Toggle;
} // namespace engine

namespace ormek {

class UGUIToggleColor : public engine::Behaviour {
public:
    engine::Color OnColor = engine::Color::white();
    engine::Color OffColor = engine::Color::white();
    std::vector<engine::Ref<engine::Graphic>> graphicItems;
    engine::Ref<engine::Toggle> toggle;

    // Colours the graphics for the toggle's current state.
    void Apply(bool isOn);

    void Start() override;
    void OnDestroy() override;
    void Serialize(engine::PrefabArchive& archive) override;

private:
    uint64_t listener_ = 0;
};

} // namespace ormek
