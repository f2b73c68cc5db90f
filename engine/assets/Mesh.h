#pragma once
// Mesh: triangle geometry on the CPU (positions, normals, texture coordinates, indices).
// Renderers upload it; physics builds static colliders from it.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

class Mesh : public Asset {
public:
    static constexpr const char* kKind = "Mesh";
    const char* kind() const override { return kKind; }

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> colors;
    std::vector<uint32_t> indices; // three per triangle, counter-clockwise seen from outside

    size_t triangleCount() const { return indices.size() / 3; }
    // Axis-aligned bounds of the vertices (zero when empty).
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;
    // Smooth normals from the triangles (area weighted).
    void RecalculateNormals();
    // Bumped by code that edits the arrays, so uploads and colliders can refresh.
    uint64_t version = 0;
};

} // namespace engine
