#pragma once
// The vertices a graphic draws: UIVertex, the packed Color32, the finished UIMesh, and
// VertexHelper, the builder graphics fill and mesh effects rewrite.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Color.h"

namespace engine {

// RGBA with 8-bit channels; packed as red in the lowest byte.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color32(const Color& c);
    Color ToColor() const { return Color::FromBytes(r, g, b, a); }
    uint32_t packed() const {
        return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
    }
    static Color32 FromPacked(uint32_t v) {
        return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    }
    static Color32 Lerp(Color32 x, Color32 y, float t);
    constexpr bool operator==(const Color32&) const = default;
};

struct UIVertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 0, -1};
    glm::vec4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    glm::vec4 uv0{0}, uv1{0}, uv2{0}, uv3{0};

    static UIVertex Make(glm::vec3 position, Color32 color, glm::vec2 uv) {
        UIVertex v;
        v.position = position;
        v.color = color;
        v.uv0 = glm::vec4(uv, 0, 0);
        return v;
    }
};

// Triangles in the graphic's local space (the rectangle's pivot is the origin).
struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
};

class VertexHelper {
public:
    void Clear();
    int currentVertCount() const { return int(vertices_.size()); }
    int currentIndexCount() const { return int(indices_.size()); }

    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddVert(glm::vec3 position, Color32 color, glm::vec2 uv);
    void AddTriangle(int i0, int i1, int i2);
    // Four corners in order; two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const UIVertex (&quad)[4]);
    // Vertices already in triangle order (three per triangle).
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    // Vertices and triangles added as they are.
    void AddUIVertexStream(const std::vector<UIVertex>& vertices,
                           const std::vector<uint32_t>& indices);

    // The triangles as a stream, three vertices each (a quad gives six).
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;
    void PopulateUIVertex(UIVertex& v, int index) const { v = vertices_[size_t(index)]; }
    void SetUIVertex(const UIVertex& v, int index) { vertices_[size_t(index)] = v; }

    void FillMesh(UIMesh& mesh) const;
    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
};

} // namespace engine
