/*
 * Derives bounds and smooth normals from a mesh's arrays; the bounds are rescanned on each call,
 * while new normals also bump the version.
 */
#include "engine/assets/Mesh.h"

#include <glm/geometric.hpp>

namespace engine {

glm::vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return glm::vec3(0);
    glm::vec3 m = vertices[0];
    for (auto& v : vertices) m = glm::min(m, v);
    return m;
}

glm::vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return glm::vec3(0);
    glm::vec3 m = vertices[0];
    for (auto& v : vertices) m = glm::max(m, v);
    return m;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), glm::vec3(0));
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product's length is twice the triangle's area, so plain summing weights by
        // area.
        glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        // Vertices without a usable triangle, or whose normals cancel out, point up.
        n = len > 0 ? n / len : glm::vec3(0, 1, 0);
    }
    ++version;
}

} // namespace engine
