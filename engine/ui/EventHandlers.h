#pragma once
// The UI event handler interfaces a component implements to receive an event kind, and
// ExecuteEvents, which delivers an event of any kind to an object.
#include <string_view>

#include "engine/ui/EventData.h"

namespace engine {

// Numbered as event trigger entries store them.
enum class EventKind {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};
inline constexpr int kEventKindCount = 17;
const char* EventKindName(EventKind kind);

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

#define ENGINE_UI_HANDLER(Interface, Method, Data)                                                 \
    class Interface : public virtual IEventSystemHandler {                                         \
    public:                                                                                        \
        virtual void Method(Data& eventData) = 0;                                                  \
    }

ENGINE_UI_HANDLER(IPointerEnterHandler, OnPointerEnter, PointerEventData);
ENGINE_UI_HANDLER(IPointerExitHandler, OnPointerExit, PointerEventData);
ENGINE_UI_HANDLER(IPointerDownHandler, OnPointerDown, PointerEventData);
ENGINE_UI_HANDLER(IPointerUpHandler, OnPointerUp, PointerEventData);
ENGINE_UI_HANDLER(IPointerClickHandler, OnPointerClick, PointerEventData);
ENGINE_UI_HANDLER(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData);
ENGINE_UI_HANDLER(IBeginDragHandler, OnBeginDrag, PointerEventData);
ENGINE_UI_HANDLER(IDragHandler, OnDrag, PointerEventData);
ENGINE_UI_HANDLER(IEndDragHandler, OnEndDrag, PointerEventData);
ENGINE_UI_HANDLER(IDropHandler, OnDrop, PointerEventData);
ENGINE_UI_HANDLER(IScrollHandler, OnScroll, PointerEventData);
ENGINE_UI_HANDLER(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData);
ENGINE_UI_HANDLER(ISelectHandler, OnSelect, BaseEventData);
ENGINE_UI_HANDLER(IDeselectHandler, OnDeselect, BaseEventData);
ENGINE_UI_HANDLER(IMoveHandler, OnMove, AxisEventData);
ENGINE_UI_HANDLER(ISubmitHandler, OnSubmit, BaseEventData);
ENGINE_UI_HANDLER(ICancelHandler, OnCancel, BaseEventData);

#undef ENGINE_UI_HANDLER

class ExecuteEvents {
public:
    // Delivers KIND to every enabled handler on TARGET; true when there was one. Pointer
    // kinds need PointerEventData and a move needs AxisEventData: other data is copied into
    // fresh data of the right type, so any event can be replayed with any data.
    static bool Execute(GameObject* target, BaseEventData& data, EventKind kind);
    // Delivers to the first object from ROOT upwards that handles KIND; returns it.
    static GameObject* ExecuteHierarchy(GameObject* root, BaseEventData& data, EventKind kind);
    // The first object from ROOT upwards that handles KIND.
    static GameObject* GetEventHandler(GameObject* root, EventKind kind);
    static bool CanHandle(const GameObject* target, EventKind kind);
    // Whether component C implements the handler for KIND.
    static bool Handles(const Component* c, EventKind kind);
};

} // namespace engine
