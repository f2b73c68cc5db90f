#pragma once
#include <glm/glm.hpp>

namespace engine {

class Camera;

// Components that can refuse a pointer hit on their object or on the objects below it
// (masks, canvas groups, images that ignore their transparent parts).
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screen, const Camera* eventCamera) const = 0;
};

} // namespace engine
