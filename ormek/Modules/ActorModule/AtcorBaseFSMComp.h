#pragma once
// A state machine as an actor component. States are registered by id; SetDefaultState enters
// the first one. TransitionFSMState follows the current state's transition: it leaves the
// current state (OnExit), switches, and enters the new one (OnEntry) with the arguments.
// A transition the current state does not know, or one to an unregistered state, changes
// nothing and returns false. Every frame the current state runs OnExecute, then
// TransitionReason.
#include <memory>
#include <optional>

#include "ormek/Modules/ActorModule/ActorCompBase.h"
#include "ormek/Modules/ActorModule/FSMBaseState.h"
#include "ormek/data/OrderedMap.h"

namespace ormek {

template <class A, class T, class S> class AtcorBaseFSMComp : public ActorCompBase<A> {
public:
    using State = FSMBaseState<A, T, S>;

    std::optional<S> mCurrentStateID;
    std::shared_ptr<State> mCurrentState;
    OrderedMap<S, std::shared_ptr<State>> mFSMStateDic;

    // Enters _STATE (registered before) without leaving anything; false when it is unknown.
    bool SetDefaultState(S _State, const Args& _Agr = {}) {
        auto it = mFSMStateDic.find(_State);
        if (it == mFSMStateDic.end()) return false;
        mCurrentStateID = _State;
        mCurrentState = it->second;
        mCurrentState->OnEntry(_Agr);
        return true;
    }
    void AddFSMSate(S StateID, std::shared_ptr<State> _State) {
        if (!_State) return;
        _State->Actor = this->Actor;
        mFSMStateDic.insert_or_assign(StateID, std::move(_State));
    }
    // Removing the current state leaves the machine without one (it runs nothing until
    // SetDefaultState); the state is not told.
    void RemoveFSMSate(S StateID) {
        if (mCurrentStateID && *mCurrentStateID == StateID) {
            mCurrentStateID.reset();
            mCurrentState.reset();
        }
        mFSMStateDic.erase(StateID);
    }
    virtual bool TransitionFSMState(T transition, const Args& _Agr = {}) {
        if (!mCurrentState) return false;
        std::optional<S> next = mCurrentState->GetStateIdByTransition(transition);
        if (!next) return false;
        auto it = mFSMStateDic.find(*next);
        if (it == mFSMStateDic.end()) return false;
        std::shared_ptr<State> leaving = mCurrentState;
        leaving->OnExit();
        mCurrentStateID = *next;
        mCurrentState = it->second;
        mCurrentState->OnEntry(_Agr);
        return true;
    }
    void Updata(float time) override {
        // A transition inside OnExecute replaces the current state: the new one is asked for
        // its reason only from the next frame on.
        std::shared_ptr<State> running = mCurrentState;
        if (!running) return;
        running->OnExecute(time);
        if (running == mCurrentState) running->TransitionReason(time);
    }
};

} // namespace ormek
