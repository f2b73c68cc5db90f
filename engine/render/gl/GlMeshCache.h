#pragma once
// Internal to engine/render/gl: GPU copies of CPU meshes, made on first draw and refreshed
// when the mesh's version changes; a copy goes when its mesh is gone.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

namespace engine {
class Mesh;
}

namespace engine::gl {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint64_t version = 0;
    std::weak_ptr<const Mesh> source;
};

// Attributes 4 to 7 of every mesh's vertex array read a mat4 per instance from the cache's
// instance buffer (filled by the caller before an instanced draw).
constexpr GLuint kInstanceMatrixAttribute = 4;

class MeshCache {
public:
    ~MeshCache();
    GLuint instanceBuffer();
    // The GPU copy of MESH (uploading it when new or edited); nullptr for an empty mesh.
    const GpuMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    // Frees copies whose meshes no longer exist.
    void Collect();

private:
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    GLuint instances_ = 0;
};

} // namespace engine::gl
