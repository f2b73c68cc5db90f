/*
 * Finds, trims and fires the listener lists kept per event id. Lists are held by shared pointer,
 * so a dispatch can keep its list alive while listeners unregister themselves.
 */
#include "ormek/Modules/EventModule/EventModuleDataComp.h"

#include "ormek/Modules/EventModule/EventModule.h"

namespace ormek {

void EventModuleDataComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<EventModule>::Load(module, agr);
    ModelCompBase<>::LoadEnd();
}

std::shared_ptr<EventDelegates> EventModuleDataComp::Find(const std::string& eid) const {
    auto it = m_events.find(eid);
    return it == m_events.end() ? nullptr : it->second;
}

void EventModuleDataComp::RemoveMatching(const std::string& eid, const std::any& edlg) {
    auto it = m_events.find(eid);
    if (it == m_events.end()) return;
    auto& list = it->second->m_edlgs;
    // Stops at the first match, as the erase invalidates the iterator: with A, B, A listed,
    // removing A leaves B, A.
    for (auto l = list.begin(); l != list.end(); ++l)
        if (l->same(l->delegate, edlg)) {
            list.erase(l);
            break;
        }
    if (list.empty()) m_events.erase(it);
}

void EventModuleDataComp::OnTrigger(const std::string& eid, const EventArg& arg) {
    // Held while dispatching: a listener may remove the last entry of this id.
    auto entry = Find(eid);
    if (!entry) return;
    auto snapshot = entry->m_edlgs;
    // Read from the held entry, so the id stays valid even if a listener destroys the string the
    // caller passed.
    const std::string& id = entry->m_eid;
    for (auto& listener : snapshot) {
        if (auto* d1 = std::any_cast<EventDelegate1>(&listener.delegate))
            (*d1)();
        else if (auto* d2 = std::any_cast<EventDelegate2>(&listener.delegate))
            (*d2)(arg);
        else if (auto* d3 = std::any_cast<EventDelegate3>(&listener.delegate))
            (*d3)(id, arg);
    }
}

} // namespace ormek
