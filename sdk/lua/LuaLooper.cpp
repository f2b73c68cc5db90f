/*
 * Looks up the three frame functions once, when a state is set, and then calls the kept
 * references. If a script later reassigns Looper.Update, the old function keeps running until
 * SetState is called again.
 */
#include "sdk/lua/LuaLooper.h"

#include "engine/core/Time.h"
#include "sdk/lua/LuaBind.h"
#include "sdk/lua/LuaState.h"

namespace lua {

void LuaLooper::SetState(LuaState* state) {
    Release();
    if (!state || !state->IsOpen()) return;
    update_ = state->GetFunction("Looper.Update", false);
    lateUpdate_ = state->GetFunction("Looper.LateUpdate", false);
    fixedUpdate_ = state->GetFunction("Looper.FixedUpdate", false);
}

void LuaLooper::Update() {
    if (update_) update_.Call(engine::Time::deltaTime());
}

void LuaLooper::LateUpdate() {
    if (lateUpdate_) lateUpdate_.Call();
}

void LuaLooper::FixedUpdate() {
    if (fixedUpdate_) fixedUpdate_.Call(engine::Time::fixedDeltaTime());
}

void LuaLooper::Release() {
    update_.Reset();
    lateUpdate_.Reset();
    fixedUpdate_.Reset();
}

} // namespace lua
