#pragma once
// A routine wrapped so that it can be paused, resumed and stopped from outside. The wrapper
// routine (CallWrapper) runs on the engine's scheduler, hosted by the root manager: it waits
// one frame, then advances the wrapped routine one step per resumption and hands each step's
// yield (next frame, end of frame, seconds, a nested routine, an operation) to the scheduler.
//
// Pause holds the routine between steps (tested every frame); Stop ends the task at the
// wrapper's next resumption, without advancing the routine further.
//
// Finished is raised once, when the wrapper ends: with manual = true when the task ended
// because Stop() was called, false when its routine ran out of steps (or threw, in which case
// the engine logs the exception and Running stays true).
#include <memory>

#include "engine/core/Routine.h"
#include "ormek/Event.h"

namespace ormek {

class CoroutineTask : public std::enable_shared_from_this<CoroutineTask> {
public:
    // Subscription and unsubscription are safe from any thread.
    Event<const std::shared_ptr<CoroutineTask>& /*task*/, bool /*manual*/> Finished;

    // Made through std::make_shared (the wrapper keeps the task alive while it runs).
    explicit CoroutineTask(engine::Routine routine);

    bool Running() const { return running; }
    bool Paused() const { return paused; }

    void Pause() { paused = true; }
    void Unpause() { paused = false; }
    void Stop() { running = false; }
    // Sets the running flag; a wrapper that has ended is not restarted.
    void Start() { running = true; }

    engine::Routine CallWrapper();

private:
    static engine::Routine Wrapper(std::shared_ptr<CoroutineTask> task);
    void RaiseFinished(bool manual);

    engine::Routine routine_;
    bool running = true;
    bool paused = false;
    bool finishedRaised_ = false;
};

} // namespace ormek
