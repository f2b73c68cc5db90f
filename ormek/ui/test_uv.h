#pragma once
// test_uv: scrolls the texture of the object's renderer (its own material) at a steady speed
// in texture units per second.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace ormek {

class test_uv : public engine::Behaviour {
public:
    float xspeed = 0;
    float yspeed = 0;

    glm::vec2 offset() const { return offset_; }

    void Start() override;
    void Update() override;
    void Serialize(engine::PrefabArchive& archive) override;

private:
    glm::vec2 offset_{0};
};

} // namespace ormek
