/*
 * Unpacks the text mesh into a flat triangle list, recolours it quad by quad and rebuilds the mesh
 * from it.
 */
#include "ormek/ui/TextGradient.h"

#include "engine/core/Prefab.h"

namespace ormek {

void TextGradient::ModifyMesh(engine::VertexHelper& vh) {
    if (!isActiveAndEnabled()) return;
    vh.GetUIVertexStream(mVertexList);
    // A character quad streams as top-left, top-right, bottom-right, bottom-right,
    // bottom-left, top-left.
    for (size_t i = 0; i + 5 < mVertexList.size(); i += 6) {
        // Index 5 repeats corner 0; both copies need the same colour.
        for (size_t k : {0, 1, 5})
            mVertexList[i + k].color = topColor;
        for (size_t k : {2, 3, 4})
            mVertexList[i + k].color = bottomColor;
    }
    // Without this the recoloured triangles would join the old ones.
    vh.Clear();
    vh.AddUIVertexTriangleStream(mVertexList);
}

void TextGradient::Serialize(engine::PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    engine::Color top = topColor.ToColor(), bottom = bottomColor.ToColor();
    ar.Field("topColor", top);
    ar.Field("bottomColor", bottom);
    // Only reading converts back to the byte colours.
    if (ar.reading()) {
        topColor = engine::Color32(top);
        bottomColor = engine::Color32(bottom);
    }
}

} // namespace ormek
