#pragma once
// A sphere around CENTER; its radius grows with the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    glm::vec3 center{0};
    float radius = 0.5f;

    ColliderShape shape() const override;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
