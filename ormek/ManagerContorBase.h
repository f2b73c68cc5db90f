#pragma once
// The base of every module that the root manager starts. ManagerContorBase<> holds the load
// callback; ManagerContorBase<C> (every service module derives from it with itself as C) adds
// the typed singleton access C::Instance().
#include <atomic>

#include "ormek/Args.h"
#include "ormek/ModelBase.h"
#include "ormek/TypeName.h"

namespace ormek {

// Logs "This Model No LoadEnd:" + MODULENAME.
void LogNoInstance(const std::string& moduleName);

template <> class ManagerContorBase<void> : public ModelBase {
public:
    // The pending load callback: run once when loading ends, then cleared.
    ModelLoadBackCall LoadBackCall;

    using ModelBase::Load;
    // Stores the callback, then runs the module's own Load(_Agr).
    virtual void Load(ModelLoadBackCall _LoadBackCall, const Args& _Agr);
    // Completes the load as ModelBase does; when it did, runs and clears the load callback, so
    // the callback runs at most once per Load.
    bool LoadEnd() override;
};

template <class C> class ManagerContorBase : public ManagerContorBase<void> {
public:
    ManagerContorBase() { _instance.store(this); }
    ~ManagerContorBase() override {
        ManagerContorBase* self = this;
        _instance.compare_exchange_strong(self, nullptr);
    }

    // The most recently constructed module of class C; valid from construction on (before its
    // loading has ended). Empty, with the error "This Model No LoadEnd:" + C's name, when no
    // module of class C exists. Safe to read from any thread.
    static C* Instance() {
        C* module = InstanceOrNull();
        if (!module) LogNoInstance(ShortTypeName<C>());
        return module;
    }
    // The same without the error line, for code that only asks whether C runs.
    static C* InstanceOrNull() { return static_cast<C*>(_instance.load()); }
    // For tests: forget the instance.
    static void ResetInstance() { _instance.store(nullptr); }

private:
    inline static std::atomic<ManagerContorBase*> _instance{nullptr};
};

} // namespace ormek
