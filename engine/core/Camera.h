#pragma once
// Camera: how a view of the world maps onto the screen. This is the math only (projection,
// view, the screen <-> world conversions); the renderer draws with it. Conventions: world
// space is left-handed with +Z forward, screen pixels start at the bottom-left corner, a
// point's screen z is its distance in world units in front of the camera.
//
// The matrices follow the GL convention so that a renderer can use them as they are:
// worldToCameraMatrix() maps into a right-handed eye space looking down -Z, and
// projectionMatrix() maps eye space into clip space with depth in -1..1.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/core/Rect.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    bool orthographic = false;
    float fieldOfView = 60;     // vertical, degrees
    float orthographicSize = 5; // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0; // cameras draw from low to high depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};
    uint32_t cullingMask = 0xFFFFFFFFu; // layers this camera draws
    Rect rect{0, 0, 1, 1};              // normalised viewport on the screen

    // The enabled camera tagged "MainCamera" (the first by depth); nullptr when none.
    static Camera* main();
    // Enabled cameras in depth order (equal depths keep the order they were enabled in).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();

    // The viewport in pixels of the current Screen.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const; // pixel width / height

    glm::mat4 projectionMatrix() const;
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 cameraToWorldMatrix() const;

    // Screen: pixels with z the distance in front of the camera. Viewport: 0..1 over the
    // camera's rect with the same z.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // A ray from the near plane through the screen point (parallel to forward when
    // orthographic).
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Serialize(PrefabArchive& archive) override;

private:
    // Eye space of the engine's convention: +Z forward, no scale.
    glm::vec3 WorldToEye(const glm::vec3& world) const;
    glm::vec3 EyeToWorld(const glm::vec3& eye) const;
};

} // namespace engine
