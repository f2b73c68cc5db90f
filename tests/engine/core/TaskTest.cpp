/*
 * Checks how a task ends through its completion source and how continuations and coroutines learn
 * of it. A source ends its task once, with a value, an exception or a cancellation. Plain
 * continuations run on the thread that ends the task, or at once if it has already ended, while
 * main-thread continuations and waiting coroutines need the test to run a frame. Worker threads
 * are joined before their results are checked, so the plain locals they write can be read without
 * locks.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "engine/testing/TestEngine.h"

using namespace engine;

namespace {

struct Host : Behaviour {};

// Ends SOURCE the way KIND names: "value", "fault", "cancel".
void End(TaskCompletionSource<int>& source, const std::string& kind) {
    // Any kind other than the first two cancels, so a misspelt name would end up there too.
    if (kind == "value")
        source.SetResult(7);
    else if (kind == "fault")
        source.SetException(std::runtime_error("no luck"));
    else
        source.SetCanceled();
}

} // namespace

TEST(Task, EachEndStateReadsBackAsItEnded) {
    struct Case {
        std::string kind;
        TaskStatus status;
    };
    for (const Case& c : std::vector<Case>{{"value", TaskStatus::RanToCompletion},
                                           {"fault", TaskStatus::Faulted},
                                           {"cancel", TaskStatus::Canceled}}) {
        SCOPED_TRACE(c.kind);
        TaskCompletionSource<int> source;
        Task<int> task = source.GetTask();
        EXPECT_FALSE(task.IsCompleted());
        EXPECT_EQ(task.Status(), TaskStatus::Running);
        End(source, c.kind);
        EXPECT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.Status(), c.status);
        EXPECT_EQ(task.IsFaulted(), c.kind == "fault");
        EXPECT_EQ(task.IsCanceled(), c.kind == "cancel");
        EXPECT_EQ(task.IsCompletedSuccessfully(), c.kind == "value");
        // Only a fault carries an exception. A cancelled task has none, even though its Result
        // throws TaskCanceledError.
        EXPECT_EQ(bool(task.Exception()), c.kind == "fault");
        if (c.kind == "value")
            EXPECT_EQ(task.Result(), 7);
        else if (c.kind == "fault")
            EXPECT_THROW(task.Result(), std::runtime_error);
        else
            EXPECT_THROW(task.Result(), TaskCanceledError);
        // The first end holds.
        EXPECT_FALSE(source.TrySetResult(9));
        // On an ended task the Try forms return false where the plain setter throws, and neither
        // changes the stored state.
        EXPECT_FALSE(source.TrySetCanceled());
        EXPECT_THROW(source.SetResult(9), std::logic_error);
        EXPECT_EQ(task.Status(), c.status);
    }
}

TEST(Task, FaultKeepsTheExceptionOfItsCause) {
    TaskCompletionSource<> source;
    source.SetException(std::invalid_argument("bad e-mail"));
    try {
        // Rethrowing gives the original type, not a wrapper, so callers can catch the exact
        // exception that was set.
        std::rethrow_exception(source.GetTask().Exception());
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "bad e-mail");
    }
}

TEST(Task, ContinueWithRunsOnTheThreadThatEndsTheTask) {
    TaskCompletionSource<int> source;
    std::thread::id ranOn;
    Task<std::string> next = source.GetTask().ContinueWith([&](Task<int> t) {
        // Written on the worker and read only after the join, which orders the two.
        ranOn = std::this_thread::get_id();
        return std::to_string(t.Result() * 2);
    });
    std::thread worker([&] { source.SetResult(21); });
    // Read before the join, because a joined thread object no longer has an id.
    std::thread::id workerId = worker.get_id();
    worker.join();
    EXPECT_EQ(ranOn, workerId);
    ASSERT_TRUE(next.IsCompletedSuccessfully());
    EXPECT_EQ(next.Result(), "42");
}

TEST(Task, ContinueWithOnAnEndedTaskRunsAtOnce) {
    bool ran = false;
    // The continuation has run by the time ContinueWith returns, so no frame or other thread is
    // needed.
    Task<int>::FromResult(1).ContinueWith([&](Task<int>) { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Task, ContinueWithOnMainThreadRunsInTheNextFrameOnTheMainThread) {
    TestEngine t;
    TaskCompletionSource<int> source;
    bool onMain = false;
    int seen = 0;
    Task<> next = source.GetTask().ContinueWithOnMainThread([&](Task<int> done) {
        onMain = MainThread::IsMainThread();
        seen = done.Result();
    });
    std::thread worker([&] { source.SetResult(5); });
    worker.join();
    EXPECT_EQ(seen, 0); // posted, not run on the worker
    // The follow-up task ends with its callback and not with the source, so it is still open while
    // the call waits for a frame.
    EXPECT_FALSE(next.IsCompleted());
    t.RunFrames(1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(next.IsCompletedSuccessfully());
}

TEST(Task, ContinuationThatThrowsFaultsTheNextTask) {
    Task<int> next = Task<int>::FromCanceled().ContinueWith([](Task<int> t) {
        return t.Result(); // throws: the task was cancelled
    });
    // Cancellation is not passed on by itself: the callback left by an exception, so the next task
    // is faulted, with TaskCanceledError as its cause.
    EXPECT_TRUE(next.IsFaulted());
    EXPECT_THROW(next.Result(), TaskCanceledError);
}

TEST(Task, ContinuationReturningATaskIsFollowed) {
    TaskCompletionSource<std::string> inner;
    // A returned task is unwrapped, giving a Task of string and not a task of a task. It stays
    // open until the inner one ends.
    Task<std::string> chained =
        Task<int>::FromResult(3).ContinueWith([&](Task<int>) { return inner.GetTask(); });
    EXPECT_FALSE(chained.IsCompleted());
    inner.SetCanceled();
    // Here the inner task's state is taken over as it is, so a cancellation stays a cancellation
    // and does not become a fault.
    EXPECT_TRUE(chained.IsCanceled());
}

TEST(Task, RoutineYieldingATaskResumesAfterItEnds) {
    TestEngine t;
    auto* host = GameObject::Create("Host")->AddComponent<Host>();
    TaskCompletionSource<int> source;
    Task<int> task = source.GetTask();
    int steps = 0;
    int result = 0;
    host->StartCoroutine(MakeRoutine([&]() -> Routine {
        ++steps;
        co_yield task;
        ++steps;
        result = task.Result();
    }));
    t.RunFrames(3);
    // Three frames pass with the task still open, and the routine stays at its yield after the
    // first step.
    EXPECT_EQ(steps, 1);
    std::thread worker([&] { source.SetResult(11); });
    worker.join();
    t.RunFrames(3);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(result, 11);
}

TEST(Task, RoutineSteppedByHandSeesTheTaskAsAnOperation) {
    TestEngine t;
    TaskCompletionSource<> source;
    Task<> task = source.GetTask();
    // The task is captured by value; the copy shares its state with the source, so ending the
    // source is seen through it.
    Routine r = MakeRoutine([task]() -> Routine { co_yield task; });
    ASSERT_TRUE(r.MoveNext());
    // Points into the routine's current yield, so it is used only while the routine is not stepped
    // again.
    auto* op = std::get_if<AsyncOperationPtr>(&r.Current());
    ASSERT_TRUE(op);
    EXPECT_FALSE((*op)->isDone());
    source.SetResult();
    t.RunFrames(1); // the operation completes on the main thread
    EXPECT_TRUE((*op)->isDone());
}
