#pragma once
// The per-frame driver of a Lua state: attached to a scene object and given a state, it
// calls the prelude's frame events each frame (Looper.Update with the frame time), after the
// frame (Looper.LateUpdate) and each physics step (Looper.FixedUpdate with the step). A state
// whose prelude defines no Looper table is left alone.
#include <memory>

#include "engine/core/Component.h"
#include "sdk/lua/LuaRef.h"

namespace lua {

class LuaState;

class LuaLooper : public engine::Behaviour {
public:
    void SetState(LuaState* state);
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    // Forgets the state and its functions (before the state closes).
    void Release();

private:
    LuaFunction update_, lateUpdate_, fixedUpdate_;
};

} // namespace lua
