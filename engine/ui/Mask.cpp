/*
 * Tests pointer positions against a mask's rectangle and collects the enabled masks above an
 * object. Enabling or disabling a mask marks its own graphic's vertices dirty.
 */
#include "engine/ui/Mask.h"

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ComponentScan.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

RectTransform* Mask::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}
Graphic* Mask::graphic() const {
    return GetComponent<Graphic>();
}

bool Mask::IsRaycastLocationValid(glm::vec2 screen, const Camera* eventCamera) const {
    auto* rt = rectTransform();
    // Without a RectTransform there is no rectangle to test, so the hit is let through.
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, screen, eventCamera);
}

std::vector<Mask*> Mask::MasksAbove(const GameObject* object) {
    std::vector<Mask*> out;
    if (!object) return out;
    // Starts at the parent, so a mask on the object itself is not listed.
    for (const GameObject* g = object->parent(); g; g = g->parent()) {
        for (auto* m : ui_detail::Components<Mask>(g))
            if (m->isActiveAndEnabled()) out.push_back(m);
        // Checked after this object's masks are added, so a mask beside the sorting canvas still
        // counts.
        bool stop = false;
        for (auto* c : ui_detail::Components<Canvas>(g))
            if (c->isActiveAndEnabled() && c->overrideSorting) stop = true;
        if (stop) break;
    }
    return out;
}

void Mask::OnEnable() {
    if (auto* g = graphic()) g->SetVerticesDirty();
}
void Mask::OnDisable() {
    if (auto* g = graphic()) g->SetVerticesDirty();
}

void Mask::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("showMaskGraphic", showMaskGraphic);
}

} // namespace engine
