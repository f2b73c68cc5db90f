/*
 * Links a mesh and a material for drawing and keeps the renderer in RenderRegistry while enabled.
 * The mesh is looked up on the sibling MeshFilter at each call, so a swapped mesh is seen at once.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Prefab.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

MeshRenderer::~MeshRenderer() {
    if (registered_) RenderRegistry::Remove(this);
}

Material& MeshRenderer::material() {
    // The clone replaces sharedMaterial itself, and the flag makes later calls return that same
    // clone instead of copying again.
    if (!ownMaterial_) {
        sharedMaterial = (sharedMaterial ? sharedMaterial : Material::Default())->Clone();
        ownMaterial_ = true;
    }
    return *sharedMaterial;
}

const Material& MeshRenderer::drawMaterial() const {
    return sharedMaterial ? *sharedMaterial : *Material::Default();
}

Mesh* MeshRenderer::mesh() const {
    auto* f = GetComponent<MeshFilter>();
    return f ? f->mesh.get() : nullptr;
}

std::shared_ptr<Mesh> MeshRenderer::sharedMesh() const {
    auto* f = GetComponent<MeshFilter>();
    return f ? f->mesh : nullptr;
}

void MeshRenderer::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("material", sharedMaterial);
    ar.Field("castShadows", castShadows);
    ar.Field("receiveShadows", receiveShadows);
    // The material just read may be shared with other objects, so the next material() call has to
    // clone again.
    if (ar.reading()) ownMaterial_ = false;
}

void MeshRenderer::OnEnable() {
    if (!registered_) RenderRegistry::Add(this);
    registered_ = true;
}

void MeshRenderer::OnDisable() {
    if (registered_) RenderRegistry::Remove(this);
    registered_ = false;
}

} // namespace engine
