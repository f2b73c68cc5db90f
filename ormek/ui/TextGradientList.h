#pragma once
// TextGradientList: a gradient of any number of colour keys over every character of a text,
// vertical (top to bottom) or horizontal (left to right). Each character quad is cut into one
// band per pair of neighbouring keys, each band placed at its key's time measured over what
// is left of the quad below (or right of) the previous cut.
#include <vector>

#include "engine/core/Color.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/VertexHelper.h"

namespace ormek {

struct GradientColorKey {
    engine::Color color = engine::Color::white();
    float time = 0; // 0..1
};

// Colours along 0..1: keys in time order, blended linearly between them, the end keys' colours
// beyond them.
class ColorGradient {
public:
    ColorGradient() = default;
    explicit ColorGradient(std::vector<GradientColorKey> keys) { SetKeys(std::move(keys)); }

    const std::vector<GradientColorKey>& colorKeys() const { return keys_; }
    // Keeps them sorted by time (keys of equal time keep their order), times clamped to 0..1.
    void SetKeys(std::vector<GradientColorKey> keys);
    // Opaque white without keys.
    engine::Color Evaluate(float time) const;

private:
    std::vector<GradientColorKey> keys_;
};

class TextGradientList : public engine::BaseMeshEffect {
public:
    ColorGradient gradientColor{{{engine::Color::white(), 0}, {engine::Color::white(), 1}}};
    bool isVertical = true;
    bool isMultiplyTextColor = false;

    void ModifyMesh(engine::VertexHelper& vh) override;
    void Serialize(engine::PrefabArchive& archive) override;

private:
    void ColorVertex(engine::UIVertex& v, engine::Color32 key) const;
    engine::UIVertex Interpolate(const engine::UIVertex& a, const engine::UIVertex& b,
                                 float t) const;
};

} // namespace ormek
