#pragma once
// Task<T>: the result of work that finishes later, on some thread. It ends exactly once, in one
// of three ways: completed with a value, faulted with an exception, or cancelled. Whoever does
// the work holds a TaskCompletionSource<T> and ends the task through it; everybody else holds
// copies of the Task (they share one state).
//
//   engine::Task<int> task = StartSomething();
//   task.ContinueWithOnMainThread([](engine::Task<int> t) {
//       if (t.IsFaulted()) ...;          // t.Exception() holds the fault
//       else if (t.IsCanceled()) ...;
//       else Use(t.Result());
//   });
//
// Continuations given to ContinueWith run on the thread that ends the task (or at once, on the
// calling thread, when it has already ended); those given to ContinueWithOnMainThread are always
// posted to the main-thread queue. Both return a new task for the continuation's own result: it
// faults when the continuation throws, and when the continuation returns a Task, the new task
// follows that one. A routine waits for a task with `co_yield task;` and then reads it.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/AsyncOperation.h"
#include "engine/core/MainThread.h"

namespace engine {

enum class TaskStatus : int32_t { Running = 0, RanToCompletion = 1, Canceled = 2, Faulted = 3 };

// What Result() throws for a cancelled task.
class TaskCanceledError : public std::runtime_error {
public:
    TaskCanceledError() : std::runtime_error("A task was canceled.") {}
};

template <class T = void> class Task;
template <class T = void> class TaskCompletionSource;

namespace detail {

struct TaskStateBase {
    mutable std::mutex mutex;
    mutable std::condition_variable ended;
    TaskStatus status = TaskStatus::Running;
    std::exception_ptr error;
    std::vector<std::function<void()>> continuations;

    // Runs FN at once when the task has ended, else when it ends.
    void Then(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex);
            if (status == TaskStatus::Running) {
                continuations.push_back(std::move(fn));
                return;
            }
        }
        fn();
    }
    // SET runs under the lock and stores the outcome; continuations run after it is released,
    // so a continuation may read the task or chain onto it.
    template <class Set> bool End(TaskStatus to, Set&& set) {
        std::vector<std::function<void()>> run;
        {
            std::lock_guard lock(mutex);
            if (status != TaskStatus::Running) return false;
            set();
            status = to;
            run.swap(continuations);
        }
        ended.notify_all();
        for (auto& fn : run)
            fn();
        return true;
    }
    void Wait() const {
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return status != TaskStatus::Running; });
    }
    TaskStatus Status() const {
        std::lock_guard lock(mutex);
        return status;
    }
};

template <class T> struct TaskState : TaskStateBase { std::optional<T> value; };
template <> struct TaskState<void> : TaskStateBase {};

template <class R> struct IsTask : std::false_type {};
template <class U> struct IsTask<Task<U>> : std::true_type { using Value = U; };

} // namespace detail

template <class T> class Task {
public:
    using ValueType = T;

    // An empty handle; Valid() is false and every other call is undefined.
    Task() = default;
    bool Valid() const { return bool(state_); }

    TaskStatus Status() const { return state_->Status(); }
    // True once the task has ended, whichever way.
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::RanToCompletion; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // The fault of a faulted task; empty otherwise.
    std::exception_ptr Exception() const {
        std::lock_guard lock(state_->mutex);
        return state_->status == TaskStatus::Faulted ? state_->error : nullptr;
    }

    // Blocks the calling thread until the task has ended. Never call it on the main thread for a
    // task that the main loop itself would end.
    void Wait() const { state_->Wait(); }

    // The value (waits first when the task is still running). A faulted task rethrows its fault,
    // a cancelled one throws TaskCanceledError.
    decltype(auto) Result() const {
        state_->Wait();
        if (state_->status == TaskStatus::Faulted) std::rethrow_exception(state_->error);
        if (state_->status == TaskStatus::Canceled) throw TaskCanceledError();
        if constexpr (std::is_void_v<T>)
            return;
        else
            return static_cast<const T&>(*state_->value);
    }

    template <class F> auto ContinueWith(F fn) const { return Chain(std::move(fn), false); }
    template <class F> auto ContinueWithOnMainThread(F fn) const {
        return Chain(std::move(fn), true);
    }

    // An operation that completes on the main thread once the task has ended, so that a routine
    // can yield it (`co_yield task;` does this).
    AsyncOperationPtr AsOperation() const {
        auto op = std::make_shared<AsyncOperation>();
        if (IsCompleted() && MainThread::IsMainThread()) {
            op->Complete();
            return op;
        }
        state_->Then([op] { MainThread::Post([op] { op->Complete(); }); });
        return op;
    }

    static Task FromException(std::exception_ptr error) {
        TaskCompletionSource<T> source;
        source.SetException(std::move(error));
        return source.GetTask();
    }
    static Task FromCanceled() {
        TaskCompletionSource<T> source;
        source.SetCanceled();
        return source.GetTask();
    }
    template <class U = T>
    requires(!std::is_void_v<U>) static Task FromResult(U value) {
        TaskCompletionSource<T> source;
        source.SetResult(std::move(value));
        return source.GetTask();
    }
    template <class U = T>
    requires std::is_void_v<U>
    static Task CompletedTask() {
        TaskCompletionSource<U> source;
        source.SetResult();
        return source.GetTask();
    }

private:
    friend class TaskCompletionSource<T>;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

    template <class F> auto Chain(F fn, bool onMainThread) const {
        using R = std::invoke_result_t<F&, Task<T>>;
        if constexpr (detail::IsTask<R>::value) {
            using U = typename detail::IsTask<R>::Value;
            TaskCompletionSource<U> next;
            Task self = *this;
            auto run = [self, next, fn = std::move(fn)]() mutable {
                R inner;
                try {
                    inner = fn(self);
                } catch (...) {
                    next.TrySetException(std::current_exception());
                    return;
                }
                inner.ContinueWith([next](Task<U> done) mutable { next.TrySetFrom(done); });
            };
            Schedule(std::move(run), onMainThread);
            return next.GetTask();
        } else {
            TaskCompletionSource<R> next;
            Task self = *this;
            auto run = [self, next, fn = std::move(fn)]() mutable {
                try {
                    if constexpr (std::is_void_v<R>) {
                        fn(self);
                        next.TrySetResult();
                    } else {
                        next.TrySetResult(fn(self));
                    }
                } catch (...) {
                    next.TrySetException(std::current_exception());
                }
            };
            Schedule(std::move(run), onMainThread);
            return next.GetTask();
        }
    }
    template <class Run> void Schedule(Run run, bool onMainThread) const {
        // std::function needs a copyable callable; the shared pointer makes any closure one.
        auto shared = std::make_shared<Run>(std::move(run));
        if (onMainThread)
            state_->Then([shared] { MainThread::Post([shared] { (*shared)(); }); });
        else
            state_->Then([shared] { (*shared)(); });
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

// The producer's side of a task. Copies share the task; the first Set*/TrySet* ends it. Set*
// on an ended task throws std::logic_error, TrySet* returns false.
template <class T> class TaskCompletionSource {
public:
    TaskCompletionSource() : state_(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(state_); }

    template <class U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) {
        return state_->End(TaskStatus::RanToCompletion,
                           [&] { state_->value.emplace(std::move(value)); });
    }
    template <class U = T>
    requires std::is_void_v<U>
    bool TrySetResult() {
        return state_->End(TaskStatus::RanToCompletion, [] {});
    }
    bool TrySetException(std::exception_ptr error) {
        if (!error)
            error = std::make_exception_ptr(std::logic_error("task faulted without a cause"));
        return state_->End(TaskStatus::Faulted, [&] { state_->error = std::move(error); });
    }
    template <class E> bool TrySetException(E error) {
        return TrySetException(std::make_exception_ptr(std::move(error)));
    }
    bool TrySetCanceled() {
        return state_->End(TaskStatus::Canceled, [] {});
    }
    // Ends this task the way DONE (an ended task of the same type) ended.
    bool TrySetFrom(const Task<T>& done) {
        switch (done.Status()) {
        case TaskStatus::Faulted:
            return TrySetException(done.Exception());
        case TaskStatus::Canceled:
            return TrySetCanceled();
        case TaskStatus::RanToCompletion:
            if constexpr (std::is_void_v<T>)
                return TrySetResult();
            else
                return TrySetResult(done.Result());
        case TaskStatus::Running:
            break;
        }
        return false;
    }

    template <class... A> void SetResult(A&&... value) {
        if (!TrySetResult(std::forward<A>(value)...)) Ended();
    }
    template <class E> void SetException(E error) {
        if (!TrySetException(std::move(error))) Ended();
    }
    void SetCanceled() {
        if (!TrySetCanceled()) Ended();
    }

private:
    [[noreturn]] static void Ended() { throw std::logic_error("the task has already ended"); }
    std::shared_ptr<detail::TaskState<T>> state_;
};

} // namespace engine
