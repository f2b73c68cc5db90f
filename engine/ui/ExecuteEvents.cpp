/*
 * Finds the components that handle an event kind and calls the matching interface method on them.
 * Handles tests the interface, ShouldSendTo tests whether the component may receive events now,
 * and both Execute and the search up the parents use the two together. Execute gathers the
 * handlers of one object and passes each to Deliver, while ExecuteHierarchy first climbs to the
 * nearest object that has one. A new event kind needs its case in Handles and Deliver and its name
 * in the table.
 */
#include "engine/core/Debug.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"

namespace engine {

// The table is indexed by the enum's value, so its order must match EventKind. A value outside the
// range gives "?".
const char* EventKindName(EventKind kind) {
    static const char* kNames[kEventKindCount] = {"PointerEnter",
                                                  "PointerExit",
                                                  "PointerDown",
                                                  "PointerUp",
                                                  "PointerClick",
                                                  "Drag",
                                                  "Drop",
                                                  "Scroll",
                                                  "UpdateSelected",
                                                  "Select",
                                                  "Deselect",
                                                  "Move",
                                                  "InitializePotentialDrag",
                                                  "BeginDrag",
                                                  "EndDrag",
                                                  "Submit",
                                                  "Cancel"};
    int i = int(kind);
    return i >= 0 && i < kEventKindCount ? kNames[i] : "?";
}

GameObject* BaseEventData::selectedObject() const {
    return eventSystem ? eventSystem->currentSelectedGameObject() : nullptr;
}

namespace {

// Lists the kinds that do not carry pointer data; whatever isn't listed counts as a pointer kind
// and makes Execute supply a PointerEventData.
bool IsPointerKind(EventKind k) {
    switch (k) {
    case EventKind::UpdateSelected:
    case EventKind::Select:
    case EventKind::Deselect:
    case EventKind::Move:
    case EventKind::Submit:
    case EventKind::Cancel:
        return false;
    default:
        return true;
    }
}

// Casts across from the component to an interface it may implement beside Component; null means it
// doesn't handle that event.
template <class H> H* As(Component* c) {
    return dynamic_cast<H*>(c);
}

// Relies on its caller: c must have passed Handles for this kind, p must be set for pointer kinds
// and axis for Move, because the results are dereferenced without a test.
void Deliver(Component* c, EventKind kind, BaseEventData& base, PointerEventData* p,
             AxisEventData* axis) {
    switch (kind) {
    case EventKind::PointerEnter:
        As<IPointerEnterHandler>(c)->OnPointerEnter(*p);
        break;
    case EventKind::PointerExit:
        As<IPointerExitHandler>(c)->OnPointerExit(*p);
        break;
    case EventKind::PointerDown:
        As<IPointerDownHandler>(c)->OnPointerDown(*p);
        break;
    case EventKind::PointerUp:
        As<IPointerUpHandler>(c)->OnPointerUp(*p);
        break;
    case EventKind::PointerClick:
        As<IPointerClickHandler>(c)->OnPointerClick(*p);
        break;
    case EventKind::Drag:
        As<IDragHandler>(c)->OnDrag(*p);
        break;
    case EventKind::Drop:
        As<IDropHandler>(c)->OnDrop(*p);
        break;
    case EventKind::Scroll:
        As<IScrollHandler>(c)->OnScroll(*p);
        break;
    case EventKind::UpdateSelected:
        As<IUpdateSelectedHandler>(c)->OnUpdateSelected(base);
        break;
    case EventKind::Select:
        As<ISelectHandler>(c)->OnSelect(base);
        break;
    case EventKind::Deselect:
        As<IDeselectHandler>(c)->OnDeselect(base);
        break;
    case EventKind::Move:
        As<IMoveHandler>(c)->OnMove(*axis);
        break;
    case EventKind::InitializePotentialDrag:
        As<IInitializePotentialDragHandler>(c)->OnInitializePotentialDrag(*p);
        break;
    case EventKind::BeginDrag:
        As<IBeginDragHandler>(c)->OnBeginDrag(*p);
        break;
    case EventKind::EndDrag:
        As<IEndDragHandler>(c)->OnEndDrag(*p);
        break;
    case EventKind::Submit:
        As<ISubmitHandler>(c)->OnSubmit(base);
        break;
    case EventKind::Cancel:
        As<ICancelHandler>(c)->OnCancel(base);
        break;
    }
}

// A Behaviour must itself be enabled as well as active; other components have no such switch here,
// so their object's active state decides.
bool ShouldSendTo(const Component* c) {
    if (c->IsDestroyPending()) return false;
    if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
    return c->gameObject() && c->gameObject()->activeInHierarchy();
}

} // namespace

// The const_cast only serves the shared As helper; the component isn't modified.
bool ExecuteEvents::Handles(const Component* c, EventKind kind) {
    auto* m = const_cast<Component*>(c);
    switch (kind) {
    case EventKind::PointerEnter:
        return As<IPointerEnterHandler>(m);
    case EventKind::PointerExit:
        return As<IPointerExitHandler>(m);
    case EventKind::PointerDown:
        return As<IPointerDownHandler>(m);
    case EventKind::PointerUp:
        return As<IPointerUpHandler>(m);
    case EventKind::PointerClick:
        return As<IPointerClickHandler>(m);
    case EventKind::Drag:
        return As<IDragHandler>(m);
    case EventKind::Drop:
        return As<IDropHandler>(m);
    case EventKind::Scroll:
        return As<IScrollHandler>(m);
    case EventKind::UpdateSelected:
        return As<IUpdateSelectedHandler>(m);
    case EventKind::Select:
        return As<ISelectHandler>(m);
    case EventKind::Deselect:
        return As<IDeselectHandler>(m);
    case EventKind::Move:
        return As<IMoveHandler>(m);
    case EventKind::InitializePotentialDrag:
        return As<IInitializePotentialDragHandler>(m);
    case EventKind::BeginDrag:
        return As<IBeginDragHandler>(m);
    case EventKind::EndDrag:
        return As<IEndDragHandler>(m);
    case EventKind::Submit:
        return As<ISubmitHandler>(m);
    case EventKind::Cancel:
        return As<ICancelHandler>(m);
    }
    return false;
}

// A disabled handler doesn't count, so GetEventHandler climbs past it to a parent that can
// respond.
bool ExecuteEvents::CanHandle(const GameObject* target, EventKind kind) {
    if (!target) return false;
    for (auto& c : target->components())
        if (Handles(c.get(), kind) && ShouldSendTo(c.get())) return true;
    return false;
}

// The result tells whether the object had a handler, not whether the handler succeeded or used the
// event.
bool ExecuteEvents::Execute(GameObject* target, BaseEventData& data, EventKind kind) {
    if (!target) return false;
    // Handlers first, then calls: a handler may add or remove components.
    std::vector<Ref<Component>> handlers;
    for (auto& c : target->components())
        if (Handles(c.get(), kind) && ShouldSendTo(c.get())) handlers.push_back(c.get());
    if (handlers.empty()) return false;

    PointerEventData* pointer = dynamic_cast<PointerEventData*>(&data);
    AxisEventData* axis = dynamic_cast<AxisEventData*>(&data);
    // Blank data with the same event system, for callers that pass a plain BaseEventData with a
    // pointer kind or Move. Deliver then has something to dereference, but what handlers write
    // there stays in the copy and doesn't reach the caller's data.
    PointerEventData pointerCopy(data.eventSystem);
    AxisEventData axisCopy(data.eventSystem);
    if (IsPointerKind(kind) && !pointer) pointer = &pointerCopy;
    if (kind == EventKind::Move && !axis) axis = &axisCopy;

    // Copied now because a handler may destroy the target before the name is needed for the log.
    std::string name = target->name;
    for (auto& h : handlers) {
        // An earlier handler in the list may have destroyed this component.
        if (!h) continue;
        // One handler's exception is logged and the remaining handlers still run. This also lets
        // callers such as SetSelectedGameObject go on to reset their state.
        try {
            Deliver(h.get(), kind, data, pointer, axis);
        } catch (const std::exception& e) {
            Debug::LogException(std::string(EventKindName(kind)) + " handler of " + name + ": " +
                                e.what());
        }
    }
    return true;
}

GameObject* ExecuteEvents::GetEventHandler(GameObject* root, EventKind kind) {
    for (GameObject* g = root; g; g = g->parent())
        if (CanHandle(g, kind)) return g;
    return nullptr;
}

// Only the nearest handler gets the event; it doesn't travel on to further parents. The caller
// learns who took it, which ProcessPress uses as the pressed object.
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, BaseEventData& data, EventKind kind) {
    GameObject* handler = GetEventHandler(root, kind);
    if (handler) Execute(handler, data, kind);
    return handler;
}

} // namespace engine
