#pragma once
// BaseMeshEffect: the base of components that rewrite the vertices of the graphic on their
// object (text gradients, outlines). Turning one on or off rebuilds the graphic's mesh.
#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {

class BaseMeshEffect : public Behaviour, public IMeshModifier {
public:
    Graphic* graphic() const { return GetComponent<Graphic>(); }
    void OnEnable() override { Touch(); }
    void OnDisable() override { Touch(); }
    // Call after changing the effect's settings.
    void Touch() const {
        if (auto* g = graphic()) g->SetVerticesDirty();
    }
};

} // namespace engine
