#pragma once
// A box of SIZE around CENTER, along the object's axes.
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    glm::vec3 center{0};
    glm::vec3 size{1};

    ColliderShape shape() const override;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
