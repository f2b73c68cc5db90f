#pragma once
// Generated primitive meshes, centred on the origin. Every closed shape is watertight by
// position, its triangles wind so that cross(b - a, c - a) points outward, and its normals
// are unit length. Flat shapes (plane, disc, quad) face +Y (quad: -Z, towards a camera that
// looks along +Z) and carry texture coordinates 0..1.
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/assets/Mesh.h"

namespace engine {

enum class PrimitiveType { Box, Sphere, Cylinder, Cone, Disc, Torus, Plane, Capsule, Quad };

namespace MeshPrimitives {

// SIZE along x, y, z.
std::shared_ptr<Mesh> Box(glm::vec3 size = glm::vec3(1));
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 32, int rings = 16);
// Axis along Y, caps at +-height/2.
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int segments = 32);
// Base at -height/2, apex at +height/2.
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1, int segments = 32);
// A filled circle in the XZ plane, facing +Y.
std::shared_ptr<Mesh> Disc(float radius = 0.5f, int segments = 48);
// A ring around the Y axis: MAJOR is the distance from the centre to the tube's centre.
std::shared_ptr<Mesh> Torus(float majorRadius = 0.4f, float minorRadius = 0.1f,
                            int majorSegments = 48, int minorSegments = 16);
// WIDTH along x, DEPTH along z, SUBDIVISIONS quads per side, facing +Y.
std::shared_ptr<Mesh> Plane(float width = 1, float depth = 1, int subdivisions = 1);
// Axis along Y, total HEIGHT including the two hemispheres.
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 32,
                              int rings = 8);
// A unit square in the XY plane facing -Z.
std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);

// The shape of TYPE with its default dimensions.
std::shared_ptr<Mesh> Create(PrimitiveType type);
// The same, shared: one mesh per type for the whole process (do not edit it).
std::shared_ptr<Mesh> Shared(PrimitiveType type);
// "Box", "Sphere", ... (case-sensitive); false when NAME is none of them.
bool PrimitiveFromName(std::string_view name, PrimitiveType* type);
const char* PrimitiveName(PrimitiveType type);

} // namespace MeshPrimitives
} // namespace engine
