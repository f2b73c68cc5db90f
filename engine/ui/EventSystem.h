#pragma once
// EventSystem: turns the pointer, touches and keys into UI events. Each frame (after layout)
// it raycasts every pointer over all canvases, sends enter/exit as the pointer crosses
// objects, down/up/click for presses (a click only when press and release hit the same
// object), begin drag once a press has moved past the drag threshold, then drag, end drag and
// drop, scroll for the wheel; and for the selected object update-selected every frame, move
// for the arrow keys, submit for Return and cancel for Escape.
//
// The first enabled event system is the current one; only it runs.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventHandlers.h"

namespace engine {

class EventSystem : public Behaviour {
public:
    static EventSystem* current();

    // Pixels a press must move before it becomes a drag.
    int pixelDragThreshold = 10;
    bool sendNavigationEvents = true;
    Ref<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old object and selects OBJECT (nullptr: nothing), sending the events.
    void SetSelectedGameObject(GameObject* object, BaseEventData* data = nullptr);
    bool alreadySelecting() const { return selecting_; }

    // Every hit at DATA's position over all raycasters, in event order (topmost first).
    void RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results);
    // True when the pointer (mouse -1 by default) is over a UI object.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The live data of a pointer, or nullptr.
    const PointerEventData* GetPointerData(int pointerId) const;

    // One round of event processing (the UI system calls it every frame).
    void Process();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Serialize(PrefabArchive& archive) override;

private:
    PointerEventData& PointerData(int id, bool* created);
    void ProcessMouse();
    void ProcessTouches();
    void ProcessPress(PointerEventData& data, bool pressed, bool released);
    void ProcessMove(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* over, BaseEventData& data);
    bool SendUpdateSelected();
    bool SendMove();
    bool SendSubmitCancel();
    void ReleaseAllPointers();

    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::map<int, std::unique_ptr<PointerEventData>> pointers_;
    std::vector<RaycastResult> raycastBuffer_;
};

} // namespace engine
