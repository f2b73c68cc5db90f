/*
 * Sizes, scales and places root canvases against the screen or a camera, and answers queries on
 * nested ones by walking up their parents. UpdateLayout first refreshes scaleFactor_ from an
 * enabled scaler, then derives the rectangle's size and world pose from it. Scale, event camera
 * and pixel area come from the root, while sorting stops at the first overriding canvas. Canvases
 * register with the UI system while enabled.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ComponentScan.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

// The tolerance grows with the largest coordinate of a: 1000 allows a difference of 0.001, while
// anything up to 1 allows 1e-6.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = glm::abs(a - b);
    float scale = std::max({1.0f, std::abs(a.x), std::abs(a.y), std::abs(a.z)});
    return d.x <= 1e-6f * scale && d.y <= 1e-6f * scale && d.z <= 1e-6f * scale;
}

bool Near(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negation are the same rotation, hence the absolute value.
    return std::abs(glm::dot(a, b)) >= 1 - 1e-7f;
}

// Sets the world pose of T, touching it only when something changes, so a steady canvas
// does not count as moved every frame.
void SetWorldPose(Transform& t, const glm::vec3& position, const glm::quat& rotation,
                  float worldScale) {
    // Divides out the parent's scale per axis: world scale 2 under a parent scaled 4 gives local
    // 0.5. An axis with zero parent scale takes the world value, avoiding a division by zero.
    glm::vec3 parentScale = t.parent() ? t.parent()->lossyScale() : glm::vec3(1);
    glm::vec3 local(parentScale.x != 0 ? worldScale / parentScale.x : worldScale,
                    parentScale.y != 0 ? worldScale / parentScale.y : worldScale,
                    parentScale.z != 0 ? worldScale / parentScale.z : worldScale);
    if (!Near(t.localScale(), local)) t.SetLocalScale(local);
    if (!Near(t.rotation(), rotation)) t.SetRotation(rotation);
    if (!Near(t.position(), position)) t.SetPosition(position);
}

} // namespace

RectTransform* Canvas::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Canvas::parentCanvas() const {
    if (!gameObject()) return nullptr;
    // Disabled canvases are skipped, so a canvas with only disabled ones above it counts as a root
    // and lays itself out.
    for (GameObject* g = gameObject()->parent(); g; g = g->parent())
        for (auto* c : ui_detail::Components<Canvas>(g))
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    return parentCanvas() == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->parentCanvas())
        c = p;
    return const_cast<Canvas*>(c);
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideSorting) {
        Canvas* p = c->parentCanvas();
        if (!p) break;
        c = p;
    }
    return c;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // A factor stored on a nested canvas is not used while it has an enabled parent canvas.
    return root->scaleFactor_;
}

void Canvas::SetScaleFactor(float factor) {
    // Zero and negative factors are ignored, since UpdateLayout divides by the stored one.
    if (factor > 0) scaleFactor_ = factor;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
    case RenderMode::ScreenSpaceOverlay:
        return nullptr;
    case RenderMode::ScreenSpaceCamera:
        return root->worldCamera.get();
    case RenderMode::WorldSpace:
        return root->worldCamera ? root->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

Rect Canvas::pixelRect() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceCamera && root->worldCamera)
        return root->worldCamera->pixelRect();
    return {0, 0, float(Screen::width()), float(Screen::height())};
}

void Canvas::OnEnable() {
    // UpdateLayout does nothing without a RectTransform, so one is added before registering.
    if (!rectTransform()) gameObject()->AddComponent<RectTransform>();
    UISystem::Current().Register(this);
}

void Canvas::OnDisable() {
    if (auto* ui = UISystem::CurrentOrNull()) ui->Unregister(this);
}

void Canvas::UpdateLayout() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    Rect px = pixelRect();
    // Runs before the world space exit below, so those canvases still get their scale factor and
    // only skip placement.
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled()) {
        scaleFactor_ = scaler->ComputeScaleFactor(px.size(), Screen::dpi());
        referencePixelsPerUnit = scaler->referencePixelsPerUnit;
    }
    if (renderMode == RenderMode::WorldSpace) return;
    if (px.width <= 0 || px.height <= 0) return;

    // Pixels to canvas units: 1920x1080 at factor 2 gives 960x540.
    glm::vec2 size = px.size() / scaleFactor_;
    if (rt->anchorMin() != glm::vec2(0) || rt->anchorMax() != glm::vec2(0))
        rt->SetAnchors({0, 0}, {0, 0});
    if (rt->pivot() != glm::vec2(0.5f)) rt->SetPivot({0.5f, 0.5f});
    if (rt->sizeDelta() != size) rt->SetSizeDelta(size);

    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.get() : nullptr;
    if (!cam) {
        SetWorldPose(*rt, glm::vec3(px.center(), 0), glm::quat(1, 0, 0, 0), scaleFactor_);
        return;
    }
    // World height visible at the canvas plane over pixel height: orthographic size 5 on 1000
    // pixels gives 0.01 per pixel; a 90 degree view at distance 100 gives 0.2.
    float worldPerPixel =
        cam->orthographic
            ? 2 * cam->orthographicSize / px.height
            : 2 * planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f) / px.height;
    PlaceOnCamera(*cam, worldPerPixel * scaleFactor_);
}

void Canvas::PlaceOnCamera(Camera& camera, float worldPerUnit) {
    RectTransform* rt = rectTransform();
    Transform* ct = camera.transform();
    // Moving the canvas to a camera below it would carry the camera along, so the canvas keeps its
    // pose and the camera moves. Scaling comes first because it shifts the camera's world position
    // too.
    if (ct->IsChildOf(rt)) {
        SetWorldPose(*rt, rt->position(), rt->rotation(), worldPerUnit);
        glm::vec3 eye = rt->position() - rt->forward() * planeDistance;
        if (!Near(ct->rotation(), rt->rotation())) ct->SetRotation(rt->rotation());
        if (!Near(ct->position(), eye)) ct->SetPosition(eye);
        return;
    }
    SetWorldPose(*rt, ct->position() + ct->forward() * planeDistance, ct->rotation(), worldPerUnit);
}

void Canvas::ForceUpdateCanvases() {
    UISystem::Current().UpdateLayout();
}

void Canvas::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("renderMode", renderMode);
    ar.Field("worldCamera", worldCamera);
    ar.Field("planeDistance", planeDistance);
    ar.Field("sortingOrder", sortingOrder);
    ar.Field("overrideSorting", overrideSorting);
    ar.Field("referencePixelsPerUnit", referencePixelsPerUnit);
    ar.Field("scaleFactor", scaleFactor_);
}

} // namespace engine
