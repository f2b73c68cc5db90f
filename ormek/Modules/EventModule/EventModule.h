#pragma once
// A synchronous publish-subscribe bus keyed by string event ids. Every operation forwards to
// the data component (see EventModuleDataComp). The game does not start it; it is a service
// for modules that want one.
//
//   EventDelegate2 onScore([](const EventArg& a) { ... });
//   EventModule::Instance()->Add("score", onScore);
//   EventModule::Instance()->OnTrigger("score", EventArg({42}));
//   EventModule::Instance()->Remove("score", onScore);
#include <memory>
#include <string>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/EventModule/EventModuleDataComp.h"

namespace ormek {

class EventModule : public ManagerContorBase<EventModule> {
public:
    std::shared_ptr<EventModuleDataComp> DataComp;

    using ManagerContorBase<EventModule>::Load;
    // Loads as every module does, then adds the data component (which loads at once).
    void Load(const Args& agr) override;
    // Closes as every module does and drops the data component with all its entries.
    void Close() override;

    template <class D> void Add(const std::string& eid, D edlg) {
        if (DataComp) DataComp->Add(eid, std::move(edlg));
    }
    template <class D> void Remove(const std::string& eid, const D& edlg) {
        if (DataComp) DataComp->Remove(eid, edlg);
    }
    // The data component is held through the dispatch: a listener may close the module.
    void OnTrigger(const std::string& eid, const EventArg& arg) {
        if (auto data = DataComp) data->OnTrigger(eid, arg);
    }
    void OnTrigger(const std::string& eid) {
        if (auto data = DataComp) data->OnTrigger(eid);
    }
    template <class T> void OnTrigger(const std::string& eid, const T& arg) {
        if (auto data = DataComp) data->template OnTrigger<T>(eid, arg);
    }
};

} // namespace ormek
