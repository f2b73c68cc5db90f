/*
 * Turns the enabled cameras into a list of View records, in the order Camera::allCameras() gives
 * them, with no sorting of its own. Each record takes its pixel viewport from the camera's clamped
 * rect and holds the matrices, axes, clear mode and culling mask read at that moment. It also
 * keeps a plain pointer to the camera, so the list must not outlive the cameras.
 */
#include "engine/render/gl/GlView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/Transform.h"

namespace engine::gl {

std::vector<View> CollectViews(glm::ivec2 size) {
    std::vector<View> views;
    for (Camera* c : Camera::allCameras()) {
        if (!c->isActiveAndEnabled()) continue;
        View v;
        v.camera = c;
        // The camera's rect is normalised, so it maps onto the drawable whatever Screen says.
        float x0 = std::clamp(c->rect.x, 0.0f, 1.0f), y0 = std::clamp(c->rect.y, 0.0f, 1.0f);
        float x1 = std::clamp(c->rect.xMax(), 0.0f, 1.0f);
        float y1 = std::clamp(c->rect.yMax(), 0.0f, 1.0f);
        v.x = int(std::lround(x0 * float(size.x)));
        v.y = int(std::lround(y0 * float(size.y)));
        // Rounding both edges, not the width, makes neighbouring viewports meet exactly: on 101
        // pixels, halves split at 0.5 become 0 to 51 and 51 to 101.
        v.width = int(std::lround(x1 * float(size.x))) - v.x;
        v.height = int(std::lround(y1 * float(size.y))) - v.y;
        if (v.width <= 0 || v.height <= 0) continue;
        v.view = c->worldToCameraMatrix();
        v.projection = c->projectionMatrix();
        v.viewProj = v.projection * v.view;
        glm::mat4 toWorld = c->cameraToWorldMatrix();
        v.position = c->transform()->position();
        v.forward = glm::normalize(c->transform()->forward());
        v.right = glm::normalize(glm::vec3(toWorld[0]));
        v.up = glm::normalize(glm::vec3(toWorld[1]));
        switch (c->clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            v.clear = ClearMode::ColorAndDepth;
            break;
        case CameraClearFlags::Depth:
            v.clear = ClearMode::DepthOnly;
            break;
        case CameraClearFlags::Nothing:
            v.clear = ClearMode::None;
            break;
        }
        v.background = c->backgroundColor;
        v.cullingMask = c->cullingMask;
        views.push_back(v);
    }
    return views;
}

} // namespace engine::gl
