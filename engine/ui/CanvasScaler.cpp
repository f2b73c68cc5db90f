/*
 * Computes how many pixels one canvas unit covers, from a fixed factor, the screen's density or
 * its size against a reference. Canvas::UpdateLayout stores the result for root canvases.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Prefab.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen, float dpi) const {
    switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
        return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize: {
        // An unknown density, reported as 0 or less, uses the fallback; 192 dpi at 96 units per
        // inch gives 2.
        float d = dpi > 0 ? dpi : fallbackScreenDPI;
        return physicalUnitsPerInch > 0 ? d / physicalUnitsPerInch : 1;
    }
    case ScaleMode::ScaleWithScreenSize:
        break;
    }
    // Keeps the divisions and logarithms below on positive values.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    float wide = screen.x / referenceResolution.x;
    float tall = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
        // For 800x600 shown on 1600x900 the ratios are 2 and 1.5; taking 1.5 keeps the whole
        // reference area visible.
        return std::min(wide, tall);
    case ScreenMatchMode::Shrink:
        return std::max(wide, tall);
    case ScreenMatchMode::MatchWidthOrHeight:
        break;
    }
    // Blending the logarithms treats doubling and halving alike.
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Ratios 2 and 0.5 at match 0.5 give exponent 0, so factor 1, where a plain average would give
    // 1.25.
    float logScale = std::log2(wide) * (1 - match) + std::log2(tall) * match;
    return std::exp2(logScale);
}

void CanvasScaler::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("uiScaleMode", uiScaleMode);
    ar.Field("scaleFactor", scaleFactor);
    ar.Field("referenceResolution", referenceResolution);
    ar.Field("screenMatchMode", screenMatchMode);
    ar.Field("matchWidthOrHeight", matchWidthOrHeight);
    ar.Field("referencePixelsPerUnit", referencePixelsPerUnit);
    ar.Field("physicalUnitsPerInch", physicalUnitsPerInch);
    ar.Field("fallbackScreenDPI", fallbackScreenDPI);
}

} // namespace engine
