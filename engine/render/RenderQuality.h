#pragma once
// How much the renderer spends per pixel. A software rasteriser shades every pixel on the
// CPU, where the nine-tap soft shadow filter and the large shadow map alone take more than a
// frame's budget; it gets the lighter level unless the setting "render.quality" asks for one.
#include <string_view>

namespace engine {

enum class RenderQuality {
    High, // soft shadows (nine filtered taps) from a 2048 texel shadow map
    Low,  // hard-edged shadows (the nearest texel) from a 512 texel map, and a highlight
          // curve by a division instead of a power
};

// The level for the setting's value ("auto", "high" or "low"; anything else counts as "auto"
// and is logged) on the GL driver named RENDERER (GL_RENDERER): "auto" picks Low for a
// software rasteriser (llvmpipe, softpipe, swrast) and High for anything else.
RenderQuality ChooseRenderQuality(std::string_view setting, std::string_view renderer);

// Whether RENDERER (GL_RENDERER) names a software rasteriser.
bool IsSoftwareRenderer(std::string_view renderer);

const char* ToString(RenderQuality quality);

} // namespace engine
