/*
 * Collects vertices and triangle indices for a UI mesh and hands them over as a UIMesh, with the
 * rounding and blending of 8-bit colours alongside. The Add methods append, and those that take
 * whole shapes shift their indices by the vertex count found on entry. Indices are not checked
 * when added; FillMesh filters them at the end.
 */
#include "engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Clamping first keeps the cast in range; 0.5 becomes 127.5 and rounds to 128.
uint8_t ToByte(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
uint8_t Mix(uint8_t x, uint8_t y, float t) {
    return uint8_t(std::lround(x + (float(y) - x) * t));
}
} // namespace

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
    // Mix relies on t being within 0 to 1, or its result could leave the byte range. From 255 to 0
    // at 0.25 it gives 191.
    t = std::clamp(t, 0.0f, 1.0f);
    return {Mix(x.r, y.r, t), Mix(x.g, y.g, t), Mix(x.b, y.b, t), Mix(x.a, y.a, t)};
}

void VertexHelper::Clear() {
    vertices_.clear();
    indices_.clear();
}

void VertexHelper::AddVert(glm::vec3 position, Color32 color, glm::vec2 uv) {
    vertices_.push_back(UIVertex::Make(position, color, uv));
}

void VertexHelper::AddTriangle(int i0, int i1, int i2) {
    indices_.push_back(uint32_t(i0));
    indices_.push_back(uint32_t(i1));
    indices_.push_back(uint32_t(i2));
}

void VertexHelper::AddUIVertexQuad(const UIVertex (&quad)[4]) {
    // Read before the vertices go in: with 4 already present, the triangles are (4, 5, 6) and (6,
    // 7, 4).
    int start = currentVertCount();
    for (auto& v : quad)
        vertices_.push_back(v);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    int start = currentVertCount();
    vertices_.insert(vertices_.end(), stream.begin(), stream.end());
    // Leftover vertices get no triangle: a stream of 7 gives two triangles, and the seventh vertex
    // stays unused.
    for (size_t i = 0; i + 2 < stream.size(); i += 3)
        AddTriangle(start + int(i), start + int(i) + 1, start + int(i) + 2);
}

void VertexHelper::AddUIVertexStream(const std::vector<UIVertex>& vertices,
                                     const std::vector<uint32_t>& indices) {
    uint32_t start = uint32_t(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    for (uint32_t i : indices)
        indices_.push_back(start + i);
}

// Shared corners become separate copies. To put an edited stream back, call Clear first, or the
// old triangles stay beside the new ones.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (uint32_t i : indices_)
        if (i < vertices_.size()) stream.push_back(vertices_[i]);
}

void VertexHelper::FillMesh(UIMesh& mesh) const {
    // All vertices are copied, even unused ones, so the surviving indices need no renumbering.
    mesh.vertices = vertices_;
    mesh.indices.clear();
    mesh.indices.reserve(indices_.size());
    // Triangles naming missing vertices (a faulty effect) are dropped, never drawn.
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        if (indices_[i] >= vertices_.size() || indices_[i + 1] >= vertices_.size() ||
            indices_[i + 2] >= vertices_.size())
            continue;
        mesh.indices.insert(mesh.indices.end(), indices_.begin() + long(i),
                            indices_.begin() + long(i) + 3);
    }
}

} // namespace engine
