/*
 * Chooses the quality level: an explicit setting wins, otherwise the driver name decides. Both are
 * compared in lower case.
 */
#include "engine/render/RenderQuality.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Debug.h"

namespace engine {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

} // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
    std::string name = Lower(renderer);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}

RenderQuality ChooseRenderQuality(std::string_view setting, std::string_view renderer) {
    std::string value = Lower(setting);
    if (value == "high") return RenderQuality::High;
    if (value == "low") return RenderQuality::Low;
    if (!value.empty() && value != "auto")
        Debug::LogWarning("render.quality \"" + std::string(setting) +
                          "\" is not auto, high or low; choosing by the driver");
    // Reached for "auto", for an empty setting and, after the warning, for an unknown one. An
    // empty driver name gives High.
    return IsSoftwareRenderer(renderer) ? RenderQuality::Low : RenderQuality::High;
}

const char* ToString(RenderQuality quality) {
    return quality == RenderQuality::Low ? "low" : "high";
}

} // namespace engine
