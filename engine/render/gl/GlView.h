#pragma once
// Internal to engine/render/gl: what one camera needs for drawing, in drawable pixels.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"

namespace engine {
class Camera;
}

namespace engine::gl {

enum class ClearMode { None, DepthOnly, ColorAndDepth };

struct View {
    const Camera* camera = nullptr;
    glm::mat4 view{1}, projection{1}, viewProj{1};
    glm::vec3 position{0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    int x = 0, y = 0, width = 1, height = 1; // viewport, origin bottom-left
    ClearMode clear = ClearMode::ColorAndDepth;
    Color background;
    uint32_t cullingMask = 0xFFFFFFFFu;
};

// Enabled cameras by depth, with viewports clipped to a SIZE drawable.
std::vector<View> CollectViews(glm::ivec2 size);

} // namespace engine::gl
