#pragma once
// EngineSystem: how an engine part (physics, UI, rendering, input, web requests) joins the
// frame loop without the core knowing it. Each hook runs at one phase of Engine::Tick:
//   OnFrameStart      step 2, before the main-thread queue is drained (input, web polls)
//   OnFixedStep       step 3, after FixedUpdate, once per physics step (the physics step)
//   OnAfterFixedStep  step 3, right after OnFixedStep (contact callbacks)
//   OnUpdate          step 4, after Update, routines and Invoke calls (tweens)
//   OnLateUpdate      step 5, after LateUpdate (UI layout, then UI events)
//   OnRender          step 6
//   OnEndOfFrame      step 7, after end-of-frame routines
// Systems with a lower order() run first within a phase.
namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int order() const { return 0; }
    virtual void OnFrameStart() {}
    virtual void OnFixedStep(float dt) {}
    virtual void OnAfterFixedStep() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnRender() {}
    virtual void OnEndOfFrame() {}
};

} // namespace engine
