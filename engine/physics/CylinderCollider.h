#pragma once
// A flat-ended cylinder around CENTER along one of the object's axes.
#include "engine/physics/Collider.h"

namespace engine {

class CylinderCollider : public Collider {
public:
    glm::vec3 center{0};
    float radius = 0.5f;
    float height = 1;
    int direction = 1; // 0 x, 1 y, 2 z

    ColliderShape shape() const override;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
