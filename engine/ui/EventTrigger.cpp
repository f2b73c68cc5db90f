/*
 * Finds, runs and stores the entries of an EventTrigger, all working on the triggers list in its
 * own order.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/Prefab.h"

namespace engine {

// The reference points into the vector, so adding another entry may invalidate it.
EventTrigger::Entry& EventTrigger::GetOrAdd(EventTriggerType kind) {
    for (auto& e : triggers)
        if (e.eventID == kind) return e;
    triggers.push_back({kind, {}});
    return triggers.back();
}

void EventTrigger::Run(EventKind kind, BaseEventData& e) {
    // By index: a callback may add entries.
    for (size_t i = 0; i < triggers.size(); ++i)
        if (triggers[i].eventID == kind) {
            // Invokes a copy, since an entry added by the callback may reallocate the vector and
            // move the original.
            auto callback = triggers[i].callback;
            callback.Invoke(e);
        }
}

void EventTrigger::Serialize(PrefabArchive& ar) {
    // Callbacks are code; a prefab keeps only which kinds have entries.
    Behaviour::Serialize(ar);
    std::vector<int> kinds;
    for (auto& e : triggers)
        kinds.push_back(int(e.eventID));
    ar.Field("entries", kinds);
    if (ar.reading()) {
        triggers.clear();
        for (int k : kinds) {
            if (k < 0 || k >= kEventKindCount)
                ar.Fail("entries", "unknown event kind " + std::to_string(k));
            triggers.push_back({EventKind(k), {}});
        }
    }
}

} // namespace engine
