/*
 * Cuts each character quad into coloured bands. ModifyMesh unpacks the mesh into triangles, walks
 * the colour keys over each quad while moving a starting edge along it, and writes the bands back
 * as new triangles. ColorVertex paints the quad's outer edges, and Interpolate creates the
 * vertices at the cuts.
 */
#include "ormek/ui/TextGradientList.h"

#include <algorithm>

#include "engine/core/Prefab.h"

namespace ormek {

using engine::Color32;
using engine::UIVertex;

namespace {

Color32 Multiply(Color32 a, Color32 b) {
    // Shifting by 8 divides by 256, so 255 times 255 gives 254 rather than 255.
    auto ch = [](uint8_t x, uint8_t y) { return uint8_t((unsigned(x) * unsigned(y)) >> 8); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

} // namespace

void TextGradientList::ColorVertex(UIVertex& v, Color32 key) const {
    v.color = isMultiplyTextColor ? Multiply(v.color, key) : key;
}

UIVertex TextGradientList::Interpolate(const UIVertex& a, const UIVertex& b, float t) const {
    float u = std::clamp(t, 0.0f, 1.0f);
    UIVertex v;
    v.position = glm::mix(a.position, b.position, u);
    v.normal = glm::mix(a.normal, b.normal, u);
    v.tangent = glm::mix(a.tangent, b.tangent, u);
    v.uv0 = glm::mix(a.uv0, b.uv0, u);
    v.uv1 = glm::mix(a.uv1, b.uv1, u);
    v.uv2 = glm::vec4(0);
    v.uv3 = glm::vec4(0);
    Color32 c(gradientColor.Evaluate(t));
    v.color = isMultiplyTextColor ? Multiply(c, Color32::Lerp(a.color, b.color, u)) : c;
    return v;
}

void TextGradientList::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    vh.Clear();
    const auto& keys = gradientColor.colorKeys;
    const size_t n = keys.size();
    if (n < 2) return; // a single key makes no band

    std::vector<UIVertex> out;
    // Each whole quad yields n - 1 bands of 6 vertices: with 3 keys, 12 vertices become 24.
    out.reserve(stream.size() / 6 * 6 * (n - 1));
    // Stream order of a quad: top-left, top-right, bottom-right, bottom-right, bottom-left,
    // top-left. A and B are the edge the gradient starts from, C and D the opposite one (C
    // across from A).
    for (size_t i = 0; i + 5 < stream.size(); i += 6) {
        UIVertex A = stream[i], B, C, D;
        if (isVertical) {
            B = stream[i + 1];
            C = stream[i + 4];
            D = stream[i + 3];
        } else {
            B = stream[i + 4];
            C = stream[i + 1];
            D = stream[i + 2];
        }
        for (size_t k = 0; k < n; ++k) {
            Color32 key(keys[k].color);
            // The first key only colours the starting edge; a band needs a second key to end it.
            if (k == 0) {
                ColorVertex(A, key);
                ColorVertex(B, key);
            } else if (k == n - 1) {
                ColorVertex(C, key);
                ColorVertex(D, key);
                out.insert(out.end(), {A, B, D, D, C, A});
            } else {
                // With keys at 0, 0.5, 0.75 and 1 on a quad 100 high, the cuts fall at 50 and then
                // at 50 + 0.75 * 50 = 87.5.
                UIVertex E = Interpolate(B, D, keys[k].time);
                UIVertex F = Interpolate(A, C, keys[k].time);
                out.insert(out.end(), {A, B, E, E, F, A});
                // The cut becomes the starting edge of the next band, so neighbouring bands meet
                // without a gap.
                A = F;
                B = E;
            }
        }
    }
    const size_t block = 6 * (n - 1);
    for (size_t start = 0; start + block <= out.size(); start += block) {
        // Indices count from the vertices already added: with 3 keys the second quad starts at 12.
        int first = vh.currentVertCount();
        for (size_t j = 0; j < block; ++j)
            vh.AddVert(out[start + j]);
        // Vertices are not shared between triangles, so each run of three forms one.
        for (int j = 0; j + 2 < int(block); j += 3)
            vh.AddTriangle(first + j, first + j + 1, first + j + 2);
    }
}

void TextGradientList::Serialize(engine::PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("isVertical", isVertical);
    ar.Field("isMultiplyTextColor", isMultiplyTextColor);
    ar.Field("gradientColor", gradientColor);
}

} // namespace ormek
