#pragma once
// The event module's table: event id -> its listeners. A trigger calls the listeners of its id
// at once, on the caller's thread, working on a snapshot of the list: listeners added or
// removed meanwhile count from the next trigger. Main thread only.
#include <memory>
#include <string>
#include <unordered_map>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/EventModule/EventDelegates.h"

namespace ormek {

class EventModule;
extern template class ModelCompBase<EventModule>;

class EventModuleDataComp : public ModelCompBase<EventModule> {
public:
    std::unordered_map<std::string, std::shared_ptr<EventDelegates>> m_events;

    // Reports load end at once.
    void Load(ModelBase* module, const Args& agr) override;

    void Add(const std::string& eid, EventDelegate1 edlg) { AddListener(eid, std::move(edlg)); }
    void Add(const std::string& eid, EventDelegate2 edlg) { AddListener(eid, std::move(edlg)); }
    void Add(const std::string& eid, EventDelegate3 edlg) { AddListener(eid, std::move(edlg)); }
    template <class T> void Add(const std::string& eid, EventDelegate<T> edlg) {
        AddListener(eid, std::move(edlg));
    }

    // Removes the first listing of EDLG; the id goes when its last listener goes.
    void Remove(const std::string& eid, const EventDelegate1& edlg) { RemoveListener(eid, edlg); }
    void Remove(const std::string& eid, const EventDelegate2& edlg) { RemoveListener(eid, edlg); }
    void Remove(const std::string& eid, const EventDelegate3& edlg) { RemoveListener(eid, edlg); }
    template <class T> void Remove(const std::string& eid, const EventDelegate<T>& edlg) {
        RemoveListener(eid, edlg);
    }

    // Calls the plain listeners of EID; typed ones are skipped.
    void OnTrigger(const std::string& eid, const EventArg& arg);
    void OnTrigger(const std::string& eid) { OnTrigger(eid, EventArg()); }
    // Calls only the listeners of exactly EventDelegate<T>.
    template <class T> void OnTrigger(const std::string& eid, const T& arg) {
        auto entry = Find(eid);
        if (!entry) return;
        auto snapshot = entry->m_edlgs;
        for (auto& listener : snapshot)
            if (auto* d = std::any_cast<EventDelegate<T>>(&listener.delegate)) (*d)(arg);
    }

private:
    template <class D> void AddListener(const std::string& eid, D edlg) {
        auto& entry = m_events[eid];
        if (!entry) entry = std::make_shared<EventDelegates>(eid);
        entry->m_edlgs.push_back(EventDelegates::MakeListener(std::move(edlg)));
    }
    template <class D> void RemoveListener(const std::string& eid, const D& edlg) {
        RemoveMatching(eid, std::any(edlg));
    }
    void RemoveMatching(const std::string& eid, const std::any& edlg);
    std::shared_ptr<EventDelegates> Find(const std::string& eid) const;
};

} // namespace ormek
