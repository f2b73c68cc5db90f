/*
 * Converts points between world, viewport and screen space, builds the GL matrices and keeps a
 * shared list of enabled cameras. A world point goes through eye space to 0..1 viewport
 * coordinates and then to pixels, and the reverse calls undo the same steps, so both directions
 * must change together. The lifecycle calls fill and empty the list without a lock, so they and
 * the lookups belong on one thread. No result is cached: conversions read the Screen size, the
 * transform and the public fields as they are at the time of the call.
 */
#include "engine/core/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Prefab.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Enabled cameras in the order they were enabled; the engine tears every scene down (and so
// disables every camera) before it goes away, so the list never outlives its cameras.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cameras;
    return cameras;
}

void Forget(Camera* c) {
    std::erase(Enabled(), c);
}

// Keeps divisions finite for points in the camera's own plane.
float NonZero(float v) {
    constexpr float kTiny = 1e-20f;
    // The sign is kept, so a point just behind the camera does not jump to the front; exactly zero
    // counts as in front.
    if (std::abs(v) >= kTiny) return v;
    return v < 0 ? -kTiny : kTiny;
}
} // namespace

void Camera::OnEnable() {
    // A second OnEnable must not list the camera twice, or it would be returned and counted twice.
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end())
        Enabled().push_back(this);
}
void Camera::OnDisable() {
    Forget(this);
}
void Camera::OnDestroy() {
    Forget(this);
}

std::vector<Camera*> Camera::allCameras() {
    // Sorting a copy leaves the enabling order intact and lets callers enable or disable cameras
    // while they iterate. Cameras A, B, C with depths 1, 0, 0 come out as B, C, A.
    std::vector<Camera*> out = Enabled();
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::allCamerasCount() {
    return int(Enabled().size());
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

Rect Camera::pixelRect() const {
    // The viewport is clipped to the screen, as drawing would be.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    // Both edges are clamped rather than the width. On an 800x600 screen, a rect with x 0.5 and
    // width 1 ends at 1.5, is cut to 1 and gives 400 pixels from x 400.
    float x1 = std::clamp(rect.xMax(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    float w = float(Screen::width()), h = float(Screen::height());
    return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}
int Camera::pixelWidth() const {
    return int(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return int(std::lround(pixelRect().height));
}
float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty viewport gives 1 instead of a division by zero, which would spread into the
    // projection matrix.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                          orthographicSize, nearClipPlane, farClipPlane);
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    // Pose without scale: scaling a camera's object does not zoom it. The z flip turns the
    // engine's +Z-forward space into the GL eye space.
    glm::mat4 m(1);
    if (auto* t = transform())
        m = glm::translate(glm::mat4(1), t->position()) * glm::mat4_cast(t->rotation());
    // The flip applies first: GL eye point (0, 0, -5) becomes (0, 0, 5), five units ahead, and is
    // then rotated and moved.
    return m * glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
}

glm::mat4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

glm::vec3 Camera::WorldToEye(const glm::vec3& world) const {
    auto* t = transform();
    if (!t) return world;
    // The position comes off before the rotation is undone, the exact reverse of EyeToWorld.
    return glm::inverse(t->rotation()) * (world - t->position());
}

glm::vec3 Camera::EyeToWorld(const glm::vec3& eye) const {
    auto* t = transform();
    if (!t) return eye;
    return t->position() + t->rotation() * eye;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 e = WorldToEye(world);
    float a = aspect();
    glm::vec2 ndc;
    if (orthographic) {
        ndc = {e.x / (orthographicSize * a), e.y / orthographicSize};
    } else {
        float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        float z = NonZero(e.z);
        // With a 90 degree field of view and aspect 1, tanHalf is 1, so eye point (2, 0, 4) gives
        // 0.5 here and viewport x 0.75.
        ndc = {e.x / (z * tanHalf * a), e.y / (z * tanHalf)};
    }
    // The unadjusted eye z is returned, so a negative z tells the caller that the point lies
    // behind the camera, where perspective mirrors x and y.
    return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, e.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    glm::vec2 ndc{v.x * 2 - 1, v.y * 2 - 1};
    float a = aspect();
    glm::vec3 e;
    if (orthographic) {
        e = {ndc.x * orthographicSize * a, ndc.y * orthographicSize, v.z};
    } else {
        float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // The view widens with distance, so at z 0 every perspective viewport point lands on the
        // camera's own position.
        e = {ndc.x * v.z * tanHalf * a, ndc.y * v.z * tanHalf, v.z};
    }
    return EyeToWorld(e);
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0,
            s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec2& v) const {
    glm::vec3 origin = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) return Ray(origin, transform() ? transform()->forward() : glm::vec3(0, 0, 1));
    glm::vec3 camera = transform() ? transform()->position() : glm::vec3(0);
    // Any positive distance gives the same direction; using 1 rather than the near plane keeps it
    // valid when nearClipPlane is 0 and the origin coincides with the camera.
    glm::vec3 far = ViewportToWorldPoint({v.x, v.y, 1.0f});
    return Ray(origin, far - camera);
}

Ray Camera::ScreenPointToRay(const glm::vec2& s) const {
    glm::vec3 v = ScreenToViewportPoint({s.x, s.y, 0});
    return ViewportPointToRay({v.x, v.y});
}

void Camera::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("orthographic", orthographic);
    ar.Field("fieldOfView", fieldOfView);
    ar.Field("orthographicSize", orthographicSize);
    ar.Field("nearClipPlane", nearClipPlane);
    ar.Field("farClipPlane", farClipPlane);
    ar.Field("depth", depth);
    ar.Field("clearFlags", clearFlags);
    ar.Field("backgroundColor", backgroundColor);
    if (ar.reading() && ar.node().contains("cullingMask") && ar.node()["cullingMask"].is_array()) {
        // A list of layer names is easier to read than a bit mask.
        uint32_t mask = 0;
        for (auto& n : ar.node()["cullingMask"]) {
            // An entry that is not a string is reported like an unknown name.
            int layer = n.is_string() ? LayerMask::NameToLayer(n.get<std::string>()) : -1;
            if (layer < 0) ar.Fail("cullingMask", "unknown layer " + n.dump());
            mask |= 1u << layer;
        }
        // The list replaces the old mask as a whole: layers 0 and 5 give 0x21, and an empty list
        // gives 0, which draws no layer.
        cullingMask = mask;
    } else {
        ar.Field("cullingMask", cullingMask);
    }
    glm::vec4 r{rect.x, rect.y, rect.width, rect.height};
    ar.Field("rect", r);
    rect = {r.x, r.y, r.z, r.w};
}

} // namespace engine
