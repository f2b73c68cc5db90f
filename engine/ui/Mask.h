#pragma once
// Mask: clips the graphics below it (their drawing and their pointer hits) to its rectangle.
// The mask's own graphic shows unless showMaskGraphic is off.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/RaycastFilter.h"

namespace engine {

class Graphic;
class RectTransform;

class Mask : public Behaviour, public ICanvasRaycastFilter {
public:
    bool showMaskGraphic = true;

    RectTransform* rectTransform() const;
    Graphic* graphic() const;
    bool IsRaycastLocationValid(glm::vec2 screen, const Camera* eventCamera) const override;

    // The enabled masks that clip OBJECT, nearest first (stopping at a canvas that sorts on
    // its own, as drawing does).
    static std::vector<Mask*> MasksAbove(const GameObject* object);

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
