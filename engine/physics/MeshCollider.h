#pragma once
// A collider made from a mesh's triangles. A static or kinematic one uses the triangles as
// they are; a convex one uses their hull, and so does one on a moving rigid body or a trigger
// (with a warning), since triangles alone neither move nor enclose a volume.
// Rays only hit the faces from their front (the side cross(b - a, c - a) points to).
#include <memory>

#include "engine/assets/Mesh.h"
#include "engine/physics/Collider.h"

namespace engine {

class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;

    ColliderShape shape() const override;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
