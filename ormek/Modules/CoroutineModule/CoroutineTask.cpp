/*
 * Steps a wrapped routine once per resumption, reading between steps the running and paused flags
 * set from outside. Each exit from the loop goes through RaiseFinished, whose own flag limits the
 * event to one raise.
 */
#include "ormek/Modules/CoroutineModule/CoroutineTask.h"

namespace ormek {

CoroutineTask::CoroutineTask(engine::Routine routine) : routine_(std::move(routine)) {}

engine::Routine CoroutineTask::CallWrapper() {
    return Wrapper(shared_from_this());
}

void CoroutineTask::RaiseFinished(bool manual) {
    if (finishedRaised_) return;
    finishedRaised_ = true;
    Finished.Invoke(shared_from_this(), manual);
}

engine::Routine CoroutineTask::Wrapper(std::shared_ptr<CoroutineTask> task) {
    co_yield nullptr; // the routine does not advance in the frame the task was started
    for (;;) {
        // Tested before paused, so Stop also ends a task that is paused.
        if (!task->running) {
            task->RaiseFinished(true);
            co_return;
        }
        if (task->paused) {
            co_yield nullptr;
            continue;
        }
        bool more = false;
        if (task->routine_.Valid()) {
            try {
                more = task->routine_.MoveNext();
            } catch (...) {
                // Raised before the rethrow, so subscribers such as the task list still let go of
                // the task.
                task->RaiseFinished(false);
                throw;
            }
        }
        if (!more) {
            // Cleared first, so Finished handlers already see Running() as false.
            task->running = false;
            task->RaiseFinished(false);
            co_return;
        }
        co_yield task->routine_.Current();
    }
}

} // namespace ormek
