#pragma once
// MeshRenderer: draws the MeshFilter's mesh of its object with a material, lit by the scene's
// directional light, when the object's layer is in a camera's culling mask.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

class MeshRenderer : public Behaviour {
public:
    ~MeshRenderer() override;

    // Null draws with Material::Default().
    std::shared_ptr<Material> sharedMaterial;
    bool castShadows = true;
    bool receiveShadows = true;

    // This renderer's own material: cloned from the shared one on first use, so that
    // changing it affects no other object.
    Material& material();
    const Material& drawMaterial() const;
    // The mesh of the MeshFilter on the same object (null when none).
    Mesh* mesh() const;
    std::shared_ptr<Mesh> sharedMesh() const;

    void Serialize(PrefabArchive& archive) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool ownMaterial_ = false;
    bool registered_ = false;
};

} // namespace engine
