#pragma once
// MeshFilter: the mesh that a MeshRenderer on the same object draws (and that a mesh collider
// can take). In prefabs: {"type": "MeshFilter", "primitive": "Sphere"} for a generated shape,
// or {"mesh": {"asset": "Arena01"}} for a mesh asset.
#include <memory>
#include <string>

#include "engine/assets/Mesh.h"
#include "engine/assets/MeshPrimitives.h"
#include "engine/core/Component.h"

namespace engine {

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> mesh;

    // Uses the shared generated mesh of TYPE.
    void SetPrimitive(PrimitiveType type);
    // The primitive the mesh came from, when it came from one.
    bool primitive(PrimitiveType* type) const;

    void Serialize(PrefabArchive& archive) override;

private:
    std::string primitiveName_;
};

} // namespace engine
