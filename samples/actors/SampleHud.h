#pragma once
// The sample's head-up display and keys: F fires the archer's skill; the bars show the
// dummy's hit points and the skill's cool-down; a line tells whether the car is on the ground.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace sample {

class SampleHud : public engine::Behaviour {
public:
    engine::Ref<engine::Image> hpFill; // the dummy's hit points, filled left to right
    engine::Ref<engine::Text> hpText;
    engine::Ref<engine::Image> cdFill; // 1 when ready, growing back from 0 while cooling
    engine::Ref<engine::Text> cdText;
    engine::Ref<engine::Text> carText;

    void SetCarGrounded(bool grounded);

    void Update() override;
    void Serialize(engine::PrefabArchive& archive) override;
};

} // namespace sample
