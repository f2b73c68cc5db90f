#pragma once
// TextGradient: a two-colour vertical gradient over every character of a text: the top edge
// of each character quad gets topColor, the bottom edge bottomColor (replacing the text
// colour).
#include <vector>

#include "engine/ui/MeshEffect.h"
#include "engine/ui/VertexHelper.h"

namespace ormek {

class TextGradient : public engine::BaseMeshEffect {
public:
    engine::Color32 topColor{255, 255, 255, 255};
    engine::Color32 bottomColor{0, 0, 0, 255};
    std::vector<engine::UIVertex> mVertexList;

    void ModifyMesh(engine::VertexHelper& vh) override;
    void Serialize(engine::PrefabArchive& archive) override;
};

} // namespace ormek
