#pragma once
// UGUIEventListener: turns the UI events an object receives into calls of plain callback
// fields (script bindings set them), each given the event data, the listener's object and the
// argument array stored for the object's path. Adds a long press (a press held for 2 s) and a
// process-wide gate: while the gate list holds any path, only the objects whose paths it
// holds receive events.
//
//   auto* l = UGUIEventListener::Get(button);
//   l->onClick = [](engine::BaseEventData*, engine::GameObject* self, const ormek::Args&) {...};
#include <any>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/EventHandlers.h"
#include "ormek/Args.h"

namespace ormek {

using VoidDelegate = std::function<void(engine::BaseEventData* go, engine::GameObject* targetObj,
                                        const Args& eventArgs)>;
using BoolDelegate = std::function<void(engine::BaseEventData* go, engine::GameObject* targetObj,
                                        bool state, const Args& eventArgs)>;
using FloatDelegate =
    std::function<void(engine::PointerEventData* go, engine::GameObject* targetObj, float delta,
                       const Args& eventArgs)>;
using VectorDelegate =
    std::function<void(engine::PointerEventData* go, engine::GameObject* targetObj, glm::vec2 delta,
                       const Args& eventArgs)>;
using ObjectDelegate =
    std::function<void(engine::PointerEventData* go, engine::GameObject* targetObj,
                       engine::GameObject* obj, const Args& eventArgs)>;
using KeyCodeDelegate =
    std::function<void(engine::PointerEventData* go, engine::GameObject* targetObj,
                       engine::KeyCode key, const Args& eventArgs)>;
using UGUIEventObjectDelegate = std::function<void(
    engine::PointerEventData* eventData, engine::GameObject* targetObj, const Args& eventArgs)>;
using UGUIEventBaseDelegate = std::function<void(
    engine::BaseEventData* eventData, engine::GameObject* targetObj, const Args& eventArgs)>;

// A press waiting to become a long press: its event data (a copy taken at the press) and the
// object's arguments at that time.
struct LongPressBean {
    std::shared_ptr<engine::PointerEventData> eventData;
    Args args;
};

class UGUIEventListener : public engine::Behaviour,
                          public engine::IPointerClickHandler,
                          public engine::IPointerEnterHandler,
                          public engine::IPointerExitHandler,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IBeginDragHandler,
                          public engine::IInitializePotentialDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler,
                          public engine::IDropHandler,
                          public engine::IScrollHandler,
                          public engine::IUpdateSelectedHandler,
                          public engine::ISelectHandler,
                          public engine::IDeselectHandler,
                          public engine::IMoveHandler,
                          public engine::ISubmitHandler,
                          public engine::ICancelHandler {
public:
    // Seconds a press must be held to become a long press.
    static constexpr float kLongPressSeconds = 2.0f;

    // The gate list (object paths) and the argument arrays by object path, for the whole
    // process. Entries of the argument map are never removed: a new object at the same path
    // sees the old arguments.
    static inline std::vector<std::string> _allowedClicks;
    static inline std::map<std::string, Args> _eventArgs;

    std::any Parameter;

    VoidDelegate onSubmit;
    VoidDelegate onClick;
    VoidDelegate onDoubleClick; // never raised by the listener
    BoolDelegate onHover;
    BoolDelegate onPress;
    BoolDelegate onLongPress;
    BoolDelegate onSelect;
    VectorDelegate onScroll;
    VoidDelegate onDragStart;
    VectorDelegate onDrag;
    VoidDelegate onDragOver; // never raised
    VoidDelegate onDragOut;  // never raised
    VoidDelegate onDragEnd;
    ObjectDelegate onDrop;
    KeyCodeDelegate onKey;  // never raised
    BoolDelegate onTooltip; // never raised
    UGUIEventObjectDelegate onInitializePotentialDrag;
    UGUIEventBaseDelegate onUpdateSelected;
    UGUIEventBaseDelegate onCancel;

    std::optional<LongPressBean> longPressBean;

    // The listener on GO, added when there is none. With isRegistCmdMsg the command hook
    // runs too.
    static UGUIEventListener* Get(engine::GameObject* go, bool isRegistCmdMsg = false);
    // A hook for command registration; nothing to do here.
    void AutoRegistCMDEvent() {}

    // The argument array of this object's path (replacing an earlier one), and reading it
    // back (empty when none was stored).
    void SetEventArgs(Args eventArgs);
    Args getEventArgs() const;

    // The gate list.
    static void AddAllowEvent(std::vector<std::string> clicks);
    static void AddAllowObj(const engine::Transform* tr);
    static void ClearAllowObj(const engine::Transform* tr);
    static void ClearAllowEvent();
    // True while the list holds any path: events then reach listed objects only.
    static bool IsForbid();
    // True when the list is in force and holds the object's path.
    static bool IsAllowedMe(const engine::GameObject* gameObject);
    // Empties both process-wide tables (tests).
    static void ResetStatics();

    // Logs "Menu: <name>" and replays every event kind the object handles on it, with fresh
    // empty pointer data of the current event system.
    void PostCmdMsg();

    // Event entry points; those taking pointers accept missing event data (ignored where a
    // value has to be read from it).
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override { OnDrag(&eventData); }
    void OnDrag(engine::PointerEventData* eventData);
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnDrop(engine::PointerEventData& eventData) override { OnDrop(&eventData); }
    void OnDrop(engine::PointerEventData* eventData);
    void OnScroll(engine::PointerEventData& eventData) override { OnScroll(&eventData); }
    void OnScroll(engine::PointerEventData* eventData);
    void OnUpdateSelected(engine::BaseEventData& eventData) override;
    void OnSelect(engine::BaseEventData& eventData) override;
    void OnDeselect(engine::BaseEventData& eventData) override;
    void OnMove(engine::AxisEventData& eventData) override;
    void OnSubmit(engine::BaseEventData& eventData) override;
    void OnCancel(engine::BaseEventData& eventData) override;

private:
    // Whether the gate lets this object's events through.
    bool Passes() const;
    void OnLongPress();
};

} // namespace ormek
