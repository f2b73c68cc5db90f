#pragma once
// Conversions between screen pixels and rectangles, through the camera that shows them
// (nullptr for a canvas drawn straight onto the screen, where world x, y are pixels).
#include <glm/glm.hpp>

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // Where the ray through SCREEN meets the rectangle's plane, in world space; false when
    // the ray runs parallel to it or the plane is behind the camera.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, glm::vec2 screen,
                                                   const Camera* camera, glm::vec3* world);
    // The same point in the rectangle's local space.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screen,
                                                   const Camera* camera, glm::vec2* local);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen,
                                             const Camera* camera);
    static glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
};

} // namespace engine
