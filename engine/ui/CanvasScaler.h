#pragma once
// CanvasScaler: picks a root canvas's scale factor so that a layout made for one screen size
// fits others. ScaleWithScreenSize blends, on a logarithmic scale, between fitting the
// reference width (match 0) and the reference height (match 1).
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2
    };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1; // ConstantPixelSize
    glm::vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;
    float physicalUnitsPerInch = 96; // ConstantPhysicalSize: canvas units per inch
    float fallbackScreenDPI = 96;

    // The factor for a screen of SIZE pixels (at DPI for the physical mode).
    float ComputeScaleFactor(glm::vec2 screenSize, float dpi) const;

    void Serialize(PrefabArchive& archive) override;
};

} // namespace engine
