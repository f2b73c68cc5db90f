#pragma once
// Small builders shared by the UI tests: canvases like the game's UI root, rectangles with
// images, and an event system.
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

using namespace engine;

// A screen-space canvas drawn by an orthographic camera of its own (kept inside it), scaled
// from the 1080 x 1920 reference.
struct CameraCanvas {
    Canvas* canvas;
    Camera* camera;
    RectTransform* rect;
};

inline CameraCanvas MakeCameraCanvas(const std::string& name, int sortingOrder = 0,
                                     float cameraDepth = 0, float match = 0) {
    auto* go = GameObject::Create(name);
    go->layer = 5;
    auto* rt = go->AddComponent<RectTransform>();
    auto* camGo = GameObject::Create("Camera", rt);
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 20;
    cam->nearClipPlane = -100;
    cam->farClipPlane = 100;
    cam->depth = cameraDepth;
    cam->clearFlags = CameraClearFlags::Depth;
    auto* canvas = go->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 50;
    canvas->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = match;
    go->AddComponent<GraphicRaycaster>();
    canvas->UpdateLayout();
    return {canvas, cam, rt};
}

inline RectTransform* MakeRect(Transform* parent, const std::string& name, glm::vec2 anchorMin,
                               glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size) {
    auto* go = GameObject::Create(name, parent);
    go->layer = 5;
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return rt;
}

// A centred box with an image that takes pointer hits.
inline Image* MakeBox(Transform* parent, const std::string& name, glm::vec2 position,
                      glm::vec2 size) {
    auto* rt = MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    return rt->gameObject()->AddComponent<Image>();
}

inline EventSystem* MakeEventSystem() {
    return GameObject::Create("EventSystem")->AddComponent<EventSystem>();
}

// The screen pixel at the centre of a rectangle, through its canvas's camera.
inline glm::vec2 ScreenCenter(const RectTransform& rt, const Camera* camera) {
    auto c = rt.GetWorldCorners();
    glm::vec3 mid = (c[0] + c[2]) * 0.5f;
    return camera ? glm::vec2(camera->WorldToScreenPoint(mid)) : glm::vec2(mid);
}

} // namespace uitest
