#pragma once
// GraphicRaycaster: finds the graphics of its canvas under a screen point, topmost first.
// It covers the canvas's subtree except nested canvases that have a raycaster of their own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

namespace engine {

class Camera;
class Canvas;

class GraphicRaycaster : public Behaviour {
public:
    // Graphics seen from behind do not count.
    bool ignoreReversedGraphics = true;

    Canvas* canvas() const;
    Camera* eventCamera() const;
    // Appends the hits at DATA's position.
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results);

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
