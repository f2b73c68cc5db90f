/*
 * Routes each UI event an object receives to the matching callback field. A handler first checks
 * that its callback is set, then asks Passes, which compares the object's path with the static
 * gate list, and finally calls out with the arguments getEventArgs looks up by the same path.
 * Pointer down and pointer up also manage a timer, with longPressBean marking the press that is
 * still waiting for it. PostCmdMsg feeds made-up events through the same handlers, so the gate
 * holds for them too.
 */
#include "ormek/ui/UGUIEventListener.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "ormek/ui/GameObjectExtend.h"

namespace ormek {

namespace {

// Names the long-press timer. OnPointerDown starts it and OnPointerUp cancels it by this key, so
// both must use the same one.
const char* const kLongPressKey = "UGUIEventListener.LongPress";

// The order in which PostCmdMsg replays events.
constexpr engine::EventKind kReplayOrder[] = {
    engine::EventKind::BeginDrag,
    engine::EventKind::Cancel,
    engine::EventKind::Deselect,
    engine::EventKind::Drag,
    engine::EventKind::Drop,
    engine::EventKind::EndDrag,
    engine::EventKind::InitializePotentialDrag,
    engine::EventKind::Move,
    engine::EventKind::PointerClick,
    engine::EventKind::PointerDown,
    engine::EventKind::PointerEnter,
    engine::EventKind::PointerExit,
    engine::EventKind::PointerUp,
    engine::EventKind::Scroll,
    engine::EventKind::Select,
    engine::EventKind::Submit,
    engine::EventKind::UpdateSelected,
};

} // namespace

UGUIEventListener* UGUIEventListener::Get(engine::GameObject* go, bool isRegistCmdMsg) {
    // The path-keyed tables are not touched here, so a listener just added already sees arguments
    // stored earlier for its path.
    auto* listener = GameObjectExtend::AddMissingComponent<UGUIEventListener>(go);
    if (listener && isRegistCmdMsg) listener->AutoRegistCMDEvent();
    return listener;
}

void UGUIEventListener::SetEventArgs(Args eventArgs) {
    // The path is worked out at each call and not kept. If the object's path changes later,
    // getEventArgs looks under the new path and no longer finds this entry.
    _eventArgs[GameObjectExtend::GetPath(gameObject())] = std::move(eventArgs);
}

// Returns by value, so a callback may call SetEventArgs while it is still reading the arguments it
// was given.
Args UGUIEventListener::getEventArgs() const {
    auto it = _eventArgs.find(GameObjectExtend::GetPath(gameObject()));
    return it == _eventArgs.end() ? Args() : it->second;
}

void UGUIEventListener::AddAllowEvent(std::vector<std::string> clicks) {
    // Replaces the whole list, while AddAllowObj appends to it. Passing an empty vector therefore
    // opens the gate for everyone.
    _allowedClicks = std::move(clicks);
}

void UGUIEventListener::AddAllowObj(const engine::Transform* tr) {
    // Duplicates are kept. A path added twice needs two ClearAllowObj calls, since each of those
    // erases one match.
    _allowedClicks.push_back(GameObjectExtend::GetPath(tr));
}

void UGUIEventListener::ClearAllowObj(const engine::Transform* tr) {
    if (_allowedClicks.empty()) return;
    auto it =
        std::find(_allowedClicks.begin(), _allowedClicks.end(), GameObjectExtend::GetPath(tr));
    // Erasing the last entry lifts the gate for the whole process, because an empty list means no
    // restriction.
    if (it != _allowedClicks.end()) _allowedClicks.erase(it);
}

void UGUIEventListener::ClearAllowEvent() {
    _allowedClicks.clear();
}

bool UGUIEventListener::IsForbid() {
    return !_allowedClicks.empty();
}

bool UGUIEventListener::IsAllowedMe(const engine::GameObject* gameObject) {
    if (!IsForbid()) return false;
    std::string path = GameObjectExtend::GetPath(gameObject);
    // An object without a path is refused even if the list itself holds an empty string.
    if (path.empty()) return false;
    return std::find(_allowedClicks.begin(), _allowedClicks.end(), path) != _allowedClicks.end();
}

void UGUIEventListener::ResetStatics() {
    _allowedClicks.clear();
    _eventArgs.clear();
}

// An empty list lets everything through although IsAllowedMe then returns false, so handlers must
// ask this method and not IsAllowedMe alone. The empty check comes first and spares building the
// path while no gate is in force.
bool UGUIEventListener::Passes() const {
    return !IsForbid() || IsAllowedMe(gameObject());
}

void UGUIEventListener::PostCmdMsg() {
    engine::Debug::Log("Menu: " + gameObject()->name);
    // Pointer data as a fresh event of the current event system; ExecuteEvents converts it
    // for the kinds that take other data.
    for (engine::EventKind kind : kReplayOrder) {
        if (!engine::ExecuteEvents::CanHandle(gameObject(), kind)) continue;
        // Built anew for each kind, so whatever a handler changes in one event does not reach the
        // next. In the replay order PointerDown comes before PointerUp, so a long press begun by
        // the replay is cancelled within the same loop as long as the gate stays open to the
        // object.
        engine::PointerEventData data(engine::EventSystem::current());
        engine::ExecuteEvents::Execute(gameObject(), data, kind);
    }
}

void UGUIEventListener::OnPointerClick(engine::PointerEventData& eventData) {
    if (onClick && Passes()) onClick(&eventData, gameObject(), getEventArgs());
}

void UGUIEventListener::OnPointerEnter(engine::PointerEventData& eventData) {
    if (onHover && Passes()) onHover(&eventData, gameObject(), true, getEventArgs());
}

void UGUIEventListener::OnPointerExit(engine::PointerEventData& eventData) {
    if (onHover && Passes()) onHover(&eventData, gameObject(), false, getEventArgs());
}

void UGUIEventListener::OnPointerDown(engine::PointerEventData& eventData) {
    if (onPress && Passes()) onPress(&eventData, gameObject(), true, getEventArgs());
    // The gate is asked again because onPress may just have changed the list. A second press while
    // one is pending neither restarts the timer nor replaces the stored data.
    if (onLongPress && Passes() && !longPressBean) {
        Invoke([this] { OnLongPress(); }, kLongPressSeconds, kLongPressKey);
        // The timer fires after this call has returned, when the reference may no longer be valid,
        // hence the copy.
        longPressBean =
            LongPressBean{std::make_shared<engine::PointerEventData>(eventData), getEventArgs()};
    }
}

void UGUIEventListener::OnPointerUp(engine::PointerEventData& eventData) {
    if (onPress && Passes()) onPress(&eventData, gameObject(), false, getEventArgs());
    // Released after 1.5 s, the bean is still there and the timer is cancelled. Released after 2.5
    // s, OnLongPress has already emptied it and nothing is left to do, so onLongPress gets no call
    // with false.
    if (onLongPress && Passes() && longPressBean) {
        CancelInvoke(kLongPressKey);
        longPressBean.reset();
    }
}

void UGUIEventListener::OnLongPress() {
    if (!longPressBean) return;
    // Taken off first: the callback may press again.
    LongPressBean bean = std::move(*longPressBean);
    // Moving the value out leaves the optional engaged. Without the reset, OnPointerDown would
    // still see a pending press and start no new timer.
    longPressBean.reset();
    if (onLongPress) onLongPress(bean.eventData.get(), gameObject(), true, bean.args);
}

void UGUIEventListener::OnBeginDrag(engine::PointerEventData& eventData) {
    if (onDragStart && Passes()) onDragStart(&eventData, gameObject(), getEventArgs());
}

void UGUIEventListener::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
    if (onInitializePotentialDrag && Passes())
        onInitializePotentialDrag(&eventData, gameObject(), getEventArgs());
}

void UGUIEventListener::OnDrag(engine::PointerEventData* eventData) {
    // The null check must come before the delta is read. The override taking a reference forwards
    // here, so both forms share it.
    if (onDrag && Passes() && eventData)
        onDrag(eventData, gameObject(), eventData->delta, getEventArgs());
}

void UGUIEventListener::OnEndDrag(engine::PointerEventData& eventData) {
    if (onDragEnd && Passes()) onDragEnd(&eventData, gameObject(), getEventArgs());
}

void UGUIEventListener::OnDrop(engine::PointerEventData* eventData) {
    if (!onDrop || !Passes() || !eventData) return;
    // The callback gets both the listener's object and the object the raycast hit, which need not
    // be the same. Without a hit the drop is not reported.
    engine::GameObject* under = eventData->pointerCurrentRaycast.gameObject.get();
    if (under) onDrop(eventData, gameObject(), under, getEventArgs());
}

void UGUIEventListener::OnScroll(engine::PointerEventData* eventData) {
    if (onScroll && Passes() && eventData)
        onScroll(eventData, gameObject(), eventData->scrollDelta, getEventArgs());
}

void UGUIEventListener::OnUpdateSelected(engine::BaseEventData& eventData) {
    if (onUpdateSelected && Passes()) onUpdateSelected(&eventData, gameObject(), getEventArgs());
}

void UGUIEventListener::OnSelect(engine::BaseEventData& eventData) {
    if (onSelect && Passes()) onSelect(&eventData, gameObject(), true, getEventArgs());
}

void UGUIEventListener::OnDeselect(engine::BaseEventData& eventData) {
    if (onSelect && Passes()) onSelect(&eventData, gameObject(), false, getEventArgs());
}

// Only logs: no callback is called and the gate is not asked.
void UGUIEventListener::OnMove(engine::AxisEventData& eventData) {
    // With nothing selected (a replayed move) the name is left empty.
    engine::GameObject* selected = eventData.selectedObject();
    engine::Debug::Log((selected ? selected->name : std::string()) + "  OnMove");
}

void UGUIEventListener::OnSubmit(engine::BaseEventData& eventData) {
    if (onSubmit && Passes()) onSubmit(&eventData, gameObject(), getEventArgs());
}

void UGUIEventListener::OnCancel(engine::BaseEventData& eventData) {
    if (onCancel && Passes()) onCancel(&eventData, gameObject(), getEventArgs());
}

} // namespace ormek
