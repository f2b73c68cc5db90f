#pragma once
// A capsule around CENTER along one of the object's axes; HEIGHT includes the two ends.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0};
    float radius = 0.5f;
    float height = 2;
    int direction = 1; // 0 x, 1 y, 2 z

    ColliderShape shape() const override;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
