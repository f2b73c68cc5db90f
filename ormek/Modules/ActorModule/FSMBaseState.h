#pragma once
// One state of an actor's state machine. A state knows which state each transition leads to;
// the machine (AtcorBaseFSMComp) enters it with OnEntry, runs OnExecute every frame, asks
// TransitionReason whether to move on, and leaves it with OnExit.
//
// A: the actor class, T: the transition type, S: the state id type.
#include <optional>

#include "engine/core/Object.h"
#include "ormek/Args.h"
#include "ormek/data/OrderedMap.h"

namespace ormek {

template <class A, class T, class S> class FSMBaseState {
public:
    virtual ~FSMBaseState() = default;

    engine::Ref<A> Actor;
    OrderedMap<T, S> mFSMStateIdDic;

    // Adds or replaces where TRANSITION leads from this state.
    void AddTransition(T transition, S stateID) {
        mFSMStateIdDic.insert_or_assign(transition, stateID);
    }
    void RemoveTransition(T transition) { mFSMStateIdDic.erase(transition); }
    // Where TRANSITION leads from this state; nothing when it leads nowhere.
    std::optional<S> GetStateIdByTransition(T transition) const {
        auto it = mFSMStateIdDic.find(transition);
        if (it == mFSMStateIdDic.end()) return std::nullopt;
        return it->second;
    }

    virtual void OnEntry(const Args& _Agr) { (void)_Agr; }
    virtual void OnExecute(float time) { (void)time; }
    virtual void OnExit() {}
    // Called every frame after OnExecute: the place for a state to call the machine's
    // TransitionFSMState when it should move on.
    virtual void TransitionReason(float time) { (void)time; }
};

} // namespace ormek
