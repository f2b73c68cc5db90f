/*
 * Lets code react to UI events by adding callbacks to a component instead of writing a handler
 * class. Each handler method passes its event and the matching kind to Run, which picks the
 * entries by that kind. GetOrAdd is the way to reach the entry that a callback is attached to.
 */
#pragma once
// EventTrigger: receives every UI event kind and calls the callbacks of its entries for
// that kind, in entry order.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine {

using EventTriggerType = EventKind;

// Because it implements these interfaces, ExecuteEvents takes an active trigger as a handler for
// every kind, even one without an entry. A search up the hierarchy therefore stops here: a Scroll
// over a child that has a trigger doesn't reach a scroll handler on its parent.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        UIEvent<BaseEventData&> callback;
    };
    // A kind may occur more than once: Run calls each match, while GetOrAdd returns the first.
    std::vector<Entry> triggers;

    // The entry for KIND, added when missing.
    Entry& GetOrAdd(EventTriggerType kind);

    void OnPointerEnter(PointerEventData& e) override { Run(EventKind::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { Run(EventKind::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { Run(EventKind::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Run(EventKind::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Run(EventKind::PointerClick, e); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        Run(EventKind::InitializePotentialDrag, e);
    }
    void OnBeginDrag(PointerEventData& e) override { Run(EventKind::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Run(EventKind::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Run(EventKind::EndDrag, e); }
    void OnDrop(PointerEventData& e) override { Run(EventKind::Drop, e); }
    void OnScroll(PointerEventData& e) override { Run(EventKind::Scroll, e); }
    void OnUpdateSelected(BaseEventData& e) override { Run(EventKind::UpdateSelected, e); }
    void OnSelect(BaseEventData& e) override { Run(EventKind::Select, e); }
    void OnDeselect(BaseEventData& e) override { Run(EventKind::Deselect, e); }
    void OnMove(AxisEventData& e) override { Run(EventKind::Move, e); }
    void OnSubmit(BaseEventData& e) override { Run(EventKind::Submit, e); }
    void OnCancel(BaseEventData& e) override { Run(EventKind::Cancel, e); }

    void Serialize(PrefabArchive& archive) override;

private:
    // Callbacks receive the base type whatever the kind, so one that needs the pointer position or
    // the move direction has to cast the event down.
    void Run(EventKind kind, BaseEventData& e);
};

} // namespace engine
