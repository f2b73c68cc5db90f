#pragma once
// UISystem: the UI's place in the frame loop, one per engine, created on first use.
//   OnUpdate (after Update, routines and tweens): animators step, graphic fades advance,
//     controls refresh their colours.
//   OnLateUpdate (after LateUpdate): canvases lay themselves out, then the current event
//     system reads the pointer and keys and sends the UI events.
// It also keeps the lists of enabled canvases, raycasters, event systems, animators and
// controls, and builds the draw list the renderer draws the UI from.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"

namespace engine {

class Animator;
class Camera;
class Canvas;
class EventSystem;
class Graphic;
class GraphicRaycaster;
class Selectable;
class Texture2D;
struct UIMesh;
enum class RenderMode;

// One graphic to draw: its mesh in local space, where that space is, with what texture and
// colour, clipped by the rectangles (world corners) of the masks above it.
struct UIDrawItem {
    Graphic* graphic = nullptr;
    glm::mat4 localToWorld{1};
    const UIMesh* mesh = nullptr;
    std::shared_ptr<Texture2D> texture;
    Color color;
    std::vector<std::array<glm::vec3, 4>> clipRects;
};

// The graphics of one canvas that sorts on its own, in drawing order.
struct UICanvasBatch {
    Canvas* canvas = nullptr;
    Camera* camera = nullptr; // nullptr: straight onto the screen
    RenderMode renderMode;
    int sortingOrder = 0;
    std::vector<UIDrawItem> items;
};

class UISystem : public EngineSystem {
public:
    static constexpr int kOrder = 50;
    int order() const override { return kOrder; }
    void OnUpdate() override;
    void OnLateUpdate() override;

    static UISystem& Current();
    // nullptr when no engine runs or it has no UI system (teardown paths).
    static UISystem* CurrentOrNull();

    // Lays out every root canvas.
    void UpdateLayout();
    // Runs the current event system once.
    void ProcessEvents();

    // Canvases by drawing order: camera depth (screen overlays last), then sorting order.
    std::vector<UICanvasBatch> BuildDrawList();

    void Register(Canvas* c);
    void Unregister(Canvas* c);
    void Register(GraphicRaycaster* r);
    void Unregister(GraphicRaycaster* r);
    void Register(EventSystem* e);
    void Unregister(EventSystem* e);
    void Register(Animator* a);
    void Unregister(Animator* a);
    void Register(Selectable* s);
    void Unregister(Selectable* s);
    void AddFade(Graphic* g);

    const std::vector<Canvas*>& canvases() const { return canvases_; }
    const std::vector<GraphicRaycaster*>& raycasters() const { return raycasters_; }
    const std::vector<EventSystem*>& eventSystems() const { return eventSystems_; }
    const std::vector<Selectable*>& selectables() const { return selectables_; }

private:
    std::vector<Canvas*> canvases_;
    std::vector<GraphicRaycaster*> raycasters_;
    std::vector<EventSystem*> eventSystems_;
    std::vector<Animator*> animators_;
    std::vector<Selectable*> selectables_;
    std::vector<Ref<Graphic>> fades_;
};

} // namespace engine
