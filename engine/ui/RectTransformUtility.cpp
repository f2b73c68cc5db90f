/*
 * Casts a ray through a screen point onto a rectangle's plane and carries the hit into the
 * rectangle's local space for the containment test. Each query builds on the previous one and
 * passes its failure on, leaving the output argument unwritten.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              glm::vec2 screen,
                                                              const Camera* camera,
                                                              glm::vec3* world) {
    // Without a camera, pixels are already world x and y, so the ray simply runs along z.
    Ray ray = camera ? camera->ScreenPointToRay(screen)
                     : Ray(glm::vec3(screen, -100), glm::vec3(0, 0, 1));
    // Either facing would do: flipping the normal changes the sign of both the numerator and
    // denom, and t stays the same.
    glm::vec3 normal = rect.rotation() * glm::vec3(0, 0, -1);
    glm::vec3 origin = rect.position();
    float denom = glm::dot(ray.direction, normal);
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::abs(denom) < 1e-8f) return false;
    float t = glm::dot(origin - ray.origin, normal) / denom;
    // An orthographic view sees planes behind its near plane too (UI cameras use a negative
    // near plane), so only perspective rays are one-sided.
    if (t < 0 && camera && !camera->orthographic) return false;
    *world = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              glm::vec2 screen,
                                                              const Camera* camera,
                                                              glm::vec2* local) {
    glm::vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, &world)) return false;
    *local = glm::vec2(rect.InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screen,
                                                        const Camera* camera) {
    glm::vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, &local)) return false;
    return rect.rect().Contains(local);
}

glm::vec2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
    // Depth is dropped on both paths.
    if (!camera) return {world.x, world.y};
    return glm::vec2(camera->WorldToScreenPoint(world));
}

} // namespace engine
