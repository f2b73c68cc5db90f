/*
 * Holds a mesh and remembers which primitive it came from, so that a prefab can store a generated
 * shape by name and any other mesh through the mesh field.
 */
#include "engine/render/MeshFilter.h"

#include "engine/core/Prefab.h"

namespace engine {

void MeshFilter::SetPrimitive(PrimitiveType type) {
    mesh = MeshPrimitives::Shared(type);
    primitiveName_ = MeshPrimitives::PrimitiveName(type);
}

bool MeshFilter::primitive(PrimitiveType* type) const {
    // A mesh set by hand after SetPrimitive no longer counts as the primitive.
    if (primitiveName_.empty()) return false;
    PrimitiveType t{};
    if (!MeshPrimitives::PrimitiveFromName(primitiveName_, &t)) return false;
    // Compares pointers, not geometry, which relies on Shared returning the same mesh for a type
    // on each call.
    if (mesh != MeshPrimitives::Shared(t)) return false;
    if (type) *type = t;
    return true;
}

void MeshFilter::Serialize(PrefabArchive& ar) {
    if (ar.reading()) {
        std::string name;
        ar.Field("primitive", name);
        if (!name.empty()) {
            PrimitiveType t{};
            if (!MeshPrimitives::PrimitiveFromName(name, &t))
                ar.Fail("primitive", "unknown primitive '" + name + "'");
            SetPrimitive(t);
        }
        // Read after the primitive, so that a mesh given as well replaces the generated one.
        ar.Field("mesh", mesh);
        return;
    }
    PrimitiveType t{};
    if (primitive(&t)) {
        std::string name = MeshPrimitives::PrimitiveName(t);
        ar.Field("primitive", name);
    } else {
        ar.Field("mesh", mesh);
    }
}

} // namespace engine
