/*
 * Turns the frame's mouse, touch and key state into UI events for the objects under each pointer
 * and for the selected object. Process drives it: each pointer keeps a PointerEventData in
 * pointers_ between frames, and its press step comes before its drag step, which works on what the
 * press left in the data. Events go out through ExecuteEvents, whose handlers may call back into
 * this class, so several steps read their targets again after sending. The selection is kept apart
 * from the pointers, in selected_, with selecting_ set while it changes.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <tuple>

#include "engine/core/Camera.h"
#include "engine/core/Debug.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

constexpr double kDoubleClickSeconds = 0.3;

// A cleared press moves into lastPress, which the double-click test in ProcessPress compares
// against. Press and release on A leaves pointerPress null and lastPress A, so a second press on A
// is recognised. Setting the same object again must leave lastPress alone.
void SetPointerPress(PointerEventData& d, GameObject* go) {
    if (d.pointerPress.get() == go) return;
    d.lastPress = d.pointerPress;
    d.pointerPress = go;
}

// Compares squared lengths, which spares a square root. With a threshold of 10, a move of (6, 8)
// gives 36 + 64 = 100 and starts the drag, while (6, 7) gives 85 and does not.
bool ShouldStartDrag(glm::vec2 press, glm::vec2 now, float threshold, bool useThreshold) {
    if (!useThreshold) return true;
    glm::vec2 d = press - now;
    return d.x * d.x + d.y * d.y >= threshold * threshold;
}

// Either object counts as its own ancestor. With a null argument or separate trees the result is
// null, which makes the loops in HandleEnterExit run up to the root.
GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
    for (GameObject* x = a; x; x = x->parent())
        for (GameObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

} // namespace

EventSystem* EventSystem::current() {
    auto* ui = UISystem::CurrentOrNull();
    if (!ui) return nullptr;
    for (EventSystem* e : ui->eventSystems())
        if (e->isActiveAndEnabled()) return e;
    return nullptr;
}

void EventSystem::OnEnable() {
    UISystem::Current().Register(this);
}

void EventSystem::OnDisable() {
    ReleaseAllPointers();
    if (auto* ui = UISystem::CurrentOrNull()) ui->Unregister(this);
}

void EventSystem::Start() {
    if (firstSelectedGameObject && !selected_) SetSelectedGameObject(firstSelectedGameObject.get());
}

void EventSystem::ReleaseAllPointers() {
    for (auto& [id, d] : pointers_)
        HandleEnterExit(*d, nullptr);
    pointers_.clear();
    // While a selection change is running, SetSelectedGameObject further up the stack owns
    // selected_, so it is left alone. Otherwise selected_ is cleared before Deselect goes out, so
    // the handler sees no selection.
    if (selected_ && !selecting_) {
        BaseEventData d(this);
        GameObject* old = selected_.get();
        selected_ = nullptr;
        ExecuteEvents::Execute(old, d, EventKind::Deselect);
    }
}

// Handlers run inside this call, so selecting_ turns away a nested change. During Deselect the
// current selection is null; during Select it is already the new object. Selecting the current
// object again sends nothing.
void EventSystem::SetSelectedGameObject(GameObject* object, BaseEventData* data) {
    if (selecting_) {
        Debug::LogError("Attempting to select " + (object ? object->name : std::string("nothing")) +
                        " while already selecting an object.");
        return;
    }
    if (object == selected_.get()) return;
    selecting_ = true;
    BaseEventData own(this);
    BaseEventData& d = data ? *data : own;
    GameObject* old = selected_.get();
    selected_ = nullptr;
    if (old) ExecuteEvents::Execute(old, d, EventKind::Deselect);
    selected_ = object;
    if (object) ExecuteEvents::Execute(object, d, EventKind::Select);
    selecting_ = false;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) {
    results.clear();
    auto* ui = UISystem::CurrentOrNull();
    if (!ui) return;
    auto raycasters = ui->raycasters();
    for (GraphicRaycaster* r : raycasters)
        if (r->isActiveAndEnabled()) r->Raycast(data, results);
    // The arrival index is the last tie-break in the sort key, so no two hits compare equal and
    // std::sort, which isn't stable, still gives a repeatable order.
    for (size_t i = 0; i < results.size(); ++i)
        results[i].index = int(i);
    // Screen overlays on top, then higher camera depth, higher sorting order, nearer, then
    // later-drawn within one canvas. A total order, so sorting is well defined.
    auto key = [](const RaycastResult& r) {
        return std::make_tuple(r.screenOverlay ? 0 : 1, -r.cameraDepth, -r.sortingOrder, r.distance,
                               r.rootOrder, -r.depth, r.index);
    };
    std::sort(results.begin(), results.end(),
              [&](const RaycastResult& a, const RaycastResult& b) { return key(a) < key(b); });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second->pointerEnter;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.get();
}

PointerEventData& EventSystem::PointerData(int id, bool* created) {
    // Indexing the map inserts an empty slot for a new id, and that null slot is what marks it as
    // created. References to the data stay valid while other pointers are added.
    auto& slot = pointers_[id];
    *created = !slot;
    if (!slot) {
        slot = std::make_unique<PointerEventData>(this);
        slot->pointerId = id;
    }
    return *slot;
}

void EventSystem::Process() {
    // A handler that uses update-selected suppresses both navigation steps, and one that uses the
    // move suppresses submit and cancel.
    bool used = SendUpdateSelected();
    // Pointers before navigation: a press may change the selection that submit goes to.
    if (Input::touchCount() > 0)
        ProcessTouches();
    else if (Input::mousePresent())
        ProcessMouse();
    if (sendNavigationEvents) {
        if (!used) used = SendMove();
        if (!used) SendSubmitCancel();
    }
}

void EventSystem::ProcessMouse() {
    glm::vec2 pos = Input::mousePosition();
    bool created;
    PointerEventData& left = PointerData(-1, &created);
    if (created) left.position = pos;
    left.Reset();
    left.delta = pos - left.position;
    left.position = pos;
    left.scrollDelta = Input::mouseScrollDelta();
    left.button = PointerEventData::InputButton::Left;
    RaycastAll(left, raycastBuffer_);
    left.pointerCurrentRaycast = raycastBuffer_.empty() ? RaycastResult() : raycastBuffer_.front();

    PointerEventData& right = PointerData(-2, &created);
    PointerEventData& middle = PointerData(-3, &created);
    for (auto* other : {&right, &middle}) {
        other->Reset();
        other->position = left.position;
        other->delta = left.delta;
        other->scrollDelta = left.scrollDelta;
        other->pointerCurrentRaycast = left.pointerCurrentRaycast;
        other->pointerEnter = left.pointerEnter;
    }
    right.button = PointerEventData::InputButton::Right;
    middle.button = PointerEventData::InputButton::Middle;

    // Release is handled before the drag step: it clears pointerDrag, so no Drag follows EndDrag
    // in the same frame.
    ProcessPress(left, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0));
    ProcessMove(left);
    ProcessDrag(left);
    ProcessPress(right, Input::GetMouseButtonDown(1), Input::GetMouseButtonUp(1));
    ProcessDrag(right);
    ProcessPress(middle, Input::GetMouseButtonDown(2), Input::GetMouseButtonUp(2));
    ProcessDrag(middle);

    if (left.IsScrolling())
        ExecuteEvents::ExecuteHierarchy(left.pointerCurrentRaycast.gameObject.get(), left,
                                        EventKind::Scroll);
}

void EventSystem::ProcessTouches() {
    // Copy: handlers cannot change this frame's touches, but be safe against reentry.
    std::vector<Touch> touches = Input::touches();
    for (const Touch& t : touches) {
        bool created;
        PointerEventData& d = PointerData(t.fingerId, &created);
        d.Reset();
        bool pressed = t.beganThisFrame;
        bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        if (created || pressed) d.position = t.position;
        d.delta = t.position - d.position;
        d.position = t.position;
        d.button = PointerEventData::InputButton::Left;
        if (t.phase == TouchPhase::Canceled) {
            d.pointerCurrentRaycast.Clear();
        } else {
            RaycastAll(d, raycastBuffer_);
            d.pointerCurrentRaycast =
                raycastBuffer_.empty() ? RaycastResult() : raycastBuffer_.front();
        }
        ProcessPress(d, pressed, released);
        if (!released) {
            ProcessMove(d);
            ProcessDrag(d);
        } else {
            // Exits go out while the data still exists. The erase comes last because d dangles
            // after it; the next touch with this id starts with fresh data, click count included.
            HandleEnterExit(d, nullptr);
            pointers_.erase(t.fingerId);
        }
    }
}

// Climbs from the pressed object to its select handler, so pressing a child of the selected object
// keeps the selection, while pressing empty space clears it. Selecting something new is left to
// the handlers.
void EventSystem::DeselectIfSelectionChanged(GameObject* over, BaseEventData& data) {
    GameObject* selectHandler = ExecuteEvents::GetEventHandler(over, EventKind::Select);
    if (selectHandler != selected_.get()) SetSelectedGameObject(nullptr, &data);
}

void EventSystem::ProcessPress(PointerEventData& d, bool pressed, bool released) {
    GameObject* over = d.pointerCurrentRaycast.gameObject.get();
    if (pressed) {
        d.eligibleForClick = true;
        d.delta = {0, 0};
        d.dragging = false;
        d.useDragThreshold = true;
        d.pressPosition = d.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        // Comes before PointerDown because a down handler may set a new selection, which clearing
        // afterwards could undo.
        DeselectIfSelectionChanged(over, d);
        if (d.pointerEnter.get() != over) HandleEnterExit(d, over);

        GameObject* newPressed = ExecuteEvents::ExecuteHierarchy(over, d, EventKind::PointerDown);
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler(over, EventKind::PointerClick);
        double now = Time::unscaledTime();
        // Clicks on one object pressed at 10.0, 10.2 and 10.4 seconds count 1, 2 and 3, since each
        // press moves clickTime; one at 11.0 starts again at 1. The test must precede
        // SetPointerPress, which overwrites lastPress.
        if (newPressed && newPressed == d.lastPress.get()) {
            d.clickCount = now - d.clickTime < kDoubleClickSeconds ? d.clickCount + 1 : 1;
        } else {
            d.clickCount = 1;
        }
        d.clickTime = now;
        SetPointerPress(d, newPressed);
        d.rawPointerPress = over;
        d.pointerDrag = ExecuteEvents::GetEventHandler(over, EventKind::Drag);
        if (d.pointerDrag)
            ExecuteEvents::Execute(d.pointerDrag.get(), d, EventKind::InitializePotentialDrag);
    }
    if (released) {
        if (d.pointerPress) ExecuteEvents::Execute(d.pointerPress.get(), d, EventKind::PointerUp);
        over = d.pointerCurrentRaycast.gameObject.get(); // the up handler may have changed it
        GameObject* clickHandler = ExecuteEvents::GetEventHandler(over, EventKind::PointerClick);
        // A click needs the click handler under the release to be the object that took the press,
        // and eligibleForClick, which ProcessDrag clears when another object takes the drag. Drop
        // is considered only when no click is due.
        if (d.pointerPress && d.pointerPress.get() == clickHandler && d.eligibleForClick)
            ExecuteEvents::Execute(d.pointerPress.get(), d, EventKind::PointerClick);
        else if (d.pointerDrag && d.dragging)
            ExecuteEvents::ExecuteHierarchy(over, d, EventKind::Drop);
        d.eligibleForClick = false;
        SetPointerPress(d, nullptr);
        d.rawPointerPress = nullptr;
        // EndDrag follows Drop, so dragging and pointerDrag are still set when the drop handler is
        // called.
        if (d.pointerDrag && d.dragging)
            ExecuteEvents::Execute(d.pointerDrag.get(), d, EventKind::EndDrag);
        d.dragging = false;
        d.pointerDrag = nullptr;
        if (over != d.pointerEnter.get()) {
            HandleEnterExit(d, nullptr);
            HandleEnterExit(d, over);
        }
    }
}

void EventSystem::ProcessMove(PointerEventData& d) {
    HandleEnterExit(d, d.pointerCurrentRaycast.gameObject.get());
}

void EventSystem::ProcessDrag(PointerEventData& d) {
    if (!d.IsPointerMoving() || !d.pointerDrag) return;
    if (!d.dragging && ShouldStartDrag(d.pressPosition, d.position, float(pixelDragThreshold),
                                       d.useDragThreshold)) {
        ExecuteEvents::Execute(d.pointerDrag.get(), d, EventKind::BeginDrag);
        d.dragging = true;
    }
    if (!d.dragging || !d.pointerDrag) return;
    // When another object takes the drag, the press ends early: with a button inside a draggable
    // list, the button gets PointerUp and no click follows. If one object has both roles, its
    // press goes on and may still end in a click.
    if (d.pointerPress != d.pointerDrag) {
        if (d.pointerPress) ExecuteEvents::Execute(d.pointerPress.get(), d, EventKind::PointerUp);
        d.eligibleForClick = false;
        SetPointerPress(d, nullptr);
        d.rawPointerPress = nullptr;
    }
    if (d.pointerDrag) ExecuteEvents::Execute(d.pointerDrag.get(), d, EventKind::Drag);
}

// pointerEnter is the innermost hovered object, and hovered holds the chain that was sent
// PointerEnter. Moving from button A to button B in one panel exits A and enters B; the panel,
// their common ancestor, gets neither event. Moving from a child to its parent exits the child and
// enters nothing.
void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newEnter) {
    // Leaving everything: exit every hovered object.
    if (!newEnter || !d.pointerEnter) {
        // Copied and cleared first, so a handler that changes the list can't disturb the loop.
        auto hovered = d.hovered;
        d.hovered.clear();
        for (auto& h : hovered)
            if (h) ExecuteEvents::Execute(h.get(), d, EventKind::PointerExit);
        if (!newEnter) {
            d.pointerEnter = nullptr;
            return;
        }
    }
    if (d.pointerEnter.get() == newEnter) return;
    GameObject* common = FindCommonRoot(d.pointerEnter.get(), newEnter);
    // Exit the old chain up to (not including) the common ancestor, enter the new one.
    for (GameObject* t = d.pointerEnter.get(); t && t != common; t = t->parent()) {
        ExecuteEvents::Execute(t, d, EventKind::PointerExit);
        std::erase_if(d.hovered, [&](const Ref<GameObject>& h) { return h.get() == t || !h; });
    }
    d.pointerEnter = newEnter;
    // Tells whether the entered object still exists, so the climb stops when an enter handler
    // destroys it.
    Ref<GameObject> keep(newEnter);
    for (GameObject* t = newEnter; t && t != common; t = t->parent()) {
        ExecuteEvents::Execute(t, d, EventKind::PointerEnter);
        d.hovered.push_back(t);
        if (!keep) break;
    }
}

bool EventSystem::SendUpdateSelected() {
    if (!selected_) return false;
    BaseEventData d(this);
    ExecuteEvents::Execute(selected_.get(), d, EventKind::UpdateSelected);
    return d.used();
}

bool EventSystem::SendMove() {
    MoveDirection dir = MoveDirection::None;
    glm::vec2 v{0};
    if (Input::GetKeyDown(KeyCode::LeftArrow))
        dir = MoveDirection::Left, v = {-1, 0};
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        dir = MoveDirection::Right, v = {1, 0};
    else if (Input::GetKeyDown(KeyCode::UpArrow))
        dir = MoveDirection::Up, v = {0, 1};
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        dir = MoveDirection::Down, v = {0, -1};
    if (dir == MoveDirection::None || !selected_) return false;
    AxisEventData d(this);
    d.moveDir = dir;
    d.moveVector = v;
    ExecuteEvents::Execute(selected_.get(), d, EventKind::Move);
    return d.used();
}

bool EventSystem::SendSubmitCancel() {
    if (!selected_) return false;
    BaseEventData d(this);
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter))
        ExecuteEvents::Execute(selected_.get(), d, EventKind::Submit);
    // The selection is tested again because the Submit handler may have changed it.
    if (Input::GetKeyDown(KeyCode::Escape) && selected_)
        ExecuteEvents::Execute(selected_.get(), d, EventKind::Cancel);
    return d.used();
}

void EventSystem::Serialize(PrefabArchive& ar) {
    Behaviour::Serialize(ar);
    ar.Field("pixelDragThreshold", pixelDragThreshold);
    ar.Field("sendNavigationEvents", sendNavigationEvents);
    ar.Field("firstSelectedGameObject", firstSelectedGameObject);
}

} // namespace engine
