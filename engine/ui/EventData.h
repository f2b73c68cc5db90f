#pragma once
// What UI event handlers receive: BaseEventData (the event system, used flag),
// PointerEventData (one pointer's press, position, drag state and the objects it involves),
// AxisEventData (a navigation move), and RaycastResult (one object under a pointer).
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

class Camera;
class EventSystem;
class GraphicRaycaster;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<GraphicRaycaster> module;
    Ref<Camera> eventCamera; // nullptr for canvases drawn straight onto the screen
    float distance = 0;
    int index = 0; // position in the list of results
    int depth = 0; // drawing order within its canvas
    int sortingOrder = 0;
    float cameraDepth = 0;
    bool screenOverlay = false; // from a canvas drawn over everything
    int rootOrder = 0;          // which root canvas it came from (depths compare within one root)
    glm::vec3 worldPosition{0};
    glm::vec3 worldNormal{0, 0, -1};
    glm::vec2 screenPosition{0};

    bool isValid() const { return bool(gameObject); }
    void Clear() { *this = RaycastResult(); }
};

class BaseEventData {
public:
    explicit BaseEventData(EventSystem* system = nullptr) : eventSystem(system) {}
    virtual ~BaseEventData() = default;

    EventSystem* eventSystem;
    bool used() const { return used_; }
    void Use() { used_ = true; }
    void Reset() { used_ = false; }
    GameObject* selectedObject() const;

private:
    bool used_ = false;
};

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    using BaseEventData::BaseEventData;

    int pointerId = -1; // -1, -2, -3: mouse buttons; 0 and up: fingers
    glm::vec2 position{0};
    glm::vec2 delta{0};
    glm::vec2 pressPosition{0};
    glm::vec2 scrollDelta{0};
    double clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    Ref<GameObject> pointerEnter; // the object the pointer is over
    Ref<GameObject> pointerPress; // the object that took the press
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress; // the object under the press, handler or not
    Ref<GameObject> pointerDrag;     // the object being dragged
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;

    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera.get(); }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera.get(); }
    bool IsPointerMoving() const { return delta.x * delta.x + delta.y * delta.y > 0; }
    bool IsScrolling() const {
        return scrollDelta.x * scrollDelta.x + scrollDelta.y * scrollDelta.y > 0;
    }
};

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class AxisEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;
    glm::vec2 moveVector{0};
    MoveDirection moveDir = MoveDirection::None;
};

} // namespace engine
