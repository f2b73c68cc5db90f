#pragma once
// TextGradientList: a gradient of any number of colour keys over every character of a text,
// vertical (top to bottom) or horizontal (left to right). Each character quad is cut into one
// band per pair of neighbouring keys, each band placed at its key's time measured over what
// is left of the quad below (or right of) the previous cut.
#include <vector>

#include "engine/ui/Gradient.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/VertexHelper.h"

namespace ormek {

class TextGradientList : public engine::BaseMeshEffect {
public:
    // White to white until content sets its keys.
    engine::Gradient gradientColor;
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
