#pragma once
// Canvas: the root of a piece of UI and how it meets the screen.
//
// A root canvas drives its own rectangle every layout pass:
// - ScreenSpaceOverlay: the rectangle covers the screen; world units are pixels.
// - ScreenSpaceCamera: the rectangle fills the camera's view at planeDistance in front of
//   it, facing it, scaled so that one canvas unit covers scaleFactor pixels. So a point of
//   the canvas seen through the camera lands on the pixel its layout says. When the camera
//   is a descendant of the canvas (a camera kept inside its UI root), the camera is placed
//   in front of the canvas instead of the other way round. Without a camera the canvas
//   behaves as an overlay.
// - WorldSpace: the rectangle is laid out like any other.
// A nested canvas is laid out by its parent and draws with it unless overrideSorting gives
// it a sorting order of its own.
#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    int sortingOrder = 0;
    bool overrideSorting = false;
    float referencePixelsPerUnit = 100;

    // Canvas units to pixels; set by a CanvasScaler or by hand, inherited by nested canvases.
    float scaleFactor() const;
    void SetScaleFactor(float factor);

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    Canvas* parentCanvas() const; // nearest enabled canvas above, nullptr for a root
    // The canvas whose sorting this one draws in: itself when root or overriding.
    const Canvas* sortingCanvas() const;
    int effectiveSortingOrder() const { return sortingCanvas()->sortingOrder; }
    RenderMode effectiveRenderMode() const { return rootCanvas()->renderMode; }

    // The camera pointer events and the renderer use; nullptr draws onto the screen.
    Camera* eventCamera() const;
    // The screen area the canvas covers, in pixels.
    Rect pixelRect() const;
    RectTransform* rectTransform() const;

    // Runs the scaler and places a root canvas (the UI system does it every frame).
    void UpdateLayout();
    // Lays out every canvas now, for code that reads positions right after building UI.
    static void ForceUpdateCanvases();

    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

private:
    void PlaceOnCamera(Camera& camera, float worldPerUnit);
    float scaleFactor_ = 1;
};

} // namespace engine
