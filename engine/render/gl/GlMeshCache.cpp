/*
 * Keeps one set of GL buffers per CPU mesh, keyed by the mesh's address, and fills it when a draw
 * first asks for it. Get compares the stored weak reference and version with the mesh, has Upload
 * rebuild the buffers if either differs, and hands back the entry; Collect later frees entries
 * whose mesh has died. Every vertex array also points at one shared instance buffer, so refilling
 * that buffer changes the matrices of the next instanced draw without touching the arrays. All
 * calls, the destructor included, need the GL context current.
 */
#include "engine/render/gl/GlMeshCache.h"

#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Mesh.h"

namespace engine::gl {

namespace {

void Free(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    m = GpuMesh{};
}

// Interleaved position, normal, uv, colour: 12 floats a vertex; a matrix per instance.
void Upload(GpuMesh& g, const Mesh& m, GLuint instances) {
    // A refresh keeps the existing names and only replaces the storage behind them.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    std::vector<float> data;
    data.reserve(m.vertices.size() * 12);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        glm::vec3 p = m.vertices[i];
        // Missing attributes fall back per vertex: normal up, uv zero, colour white.
        glm::vec3 n = i < m.normals.size() ? m.normals[i] : glm::vec3(0, 1, 0);
        glm::vec2 uv = i < m.uv.size() ? m.uv[i] : glm::vec2(0);
        glm::vec4 c = i < m.colors.size() ? m.colors[i] : glm::vec4(1);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a});
    }
    std::vector<uint32_t> indices;
    indices.reserve(m.indices.size());
    for (uint32_t i : m.indices)
        if (i < m.vertices.size()) indices.push_back(i);
    // Keeps whole triangles only: 7 indices become 6.
    indices.resize(indices.size() / 3 * 3);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // The element buffer binding is recorded in the bound vertex array, so this must come after
    // glBindVertexArray.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    const GLint sizes[] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        // Offsets run 0, 3, 6, 8 floats, or bytes 0, 12, 24, 32 of a 48-byte stride.
        offset += size_t(sizes[a]);
    }
    // glVertexAttribPointer captures the buffer bound now, so the matrix columns read from
    // INSTANCES, at bytes 0, 16, 32 and 48.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    for (GLuint column = 0; column < 4; ++column) {
        GLuint a = kInstanceMatrixAttribute + column;
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(column * sizeof(glm::vec4)));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = GLsizei(indices.size());
    g.version = m.version;
}

} // namespace

MeshCache::~MeshCache() {
    for (auto& [key, m] : meshes_)
        Free(m);
    if (instances_) glDeleteBuffers(1, &instances_);
}

GLuint MeshCache::instanceBuffer() {
    if (!instances_) {
        glGenBuffers(1, &instances_);
        // Storage for one matrix, so that a draw before the first fill reads defined data.
        const glm::mat4 identity(1);
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        glBufferData(GL_ARRAY_BUFFER, sizeof identity, &identity, GL_STREAM_DRAW);
    }
    return instances_;
}

const GpuMesh* MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh || mesh->indices.empty()) return nullptr;
    auto& g = meshes_[mesh.get()];
    // A new mesh can be allocated at a dead one's address with an equal version; comparing owners
    // catches that.
    bool stale = g.source.expired() || g.source.lock() != mesh;
    if (stale || g.version != mesh->version || !g.vao) {
        Upload(g, *mesh, instanceBuffer());
        g.source = mesh;
    }
    // The entry stays valid until Collect erases it, as growing the map does not move its
    // elements.
    return g.indexCount > 0 ? &g : nullptr;
}

void MeshCache::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            Free(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::gl
