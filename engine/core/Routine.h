#pragma once
// Routine: a C++20 coroutine with enumerator semantics. MoveNext() runs the body to its next
// co_yield (false once the body has returned); Current() is what that co_yield gave. The
// engine's scheduler interprets the yielded values; code outside the scheduler may step a
// routine by hand and see a nested routine or an operation as a plain value.
//
//   Routine Blink(GameObject* go) {
//       for (;;) { go->SetActive(!go->activeSelf()); co_yield Seconds{0.5f}; }
//   }
//
// Trap: a coroutine lambda reads its captures through the closure object, which a call like
// `[&]() -> Routine {...}()` destroys at the end of the statement. Give a capturing lambda to
// MakeRoutine, which keeps the closure alive as long as the routine.
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Routine;

// Yield kinds. `co_yield nullptr` waits for the next frame.
struct EndOfFrame {};         // after this frame's rendering
struct WaitForFixedUpdate {}; // after the next physics step
struct Seconds {
    float seconds;
}; // scaled game time
struct SecondsRealtime {
    float seconds;
}; // unscaled real time
struct Until {
    std::function<bool()> done;
}; // checked once per frame
struct While {
    std::function<bool()> keepWaiting;
}; // checked once per frame
struct Nested {
    std::shared_ptr<Routine> routine;
}; // run to completion first

using Yield = std::variant<std::monostate, EndOfFrame, WaitForFixedUpdate, Seconds, SecondsRealtime,
                           Until, While, Nested, AsyncOperationPtr>;

class Routine {
public:
    struct promise_type {
        Yield current;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        std::suspend_always yield_value(std::nullptr_t) {
            current = std::monostate{};
            return {};
        }
        template <class T>
        requires std::is_constructible_v<Yield, T&&> &&
            (!std::is_same_v<std::decay_t<T>, Routine>)std::suspend_always yield_value(T&& value) {
            current = Yield(std::forward<T>(value));
            return {};
        }
        std::suspend_always yield_value(Routine&& nested);
        // Anything that offers itself as an operation (a Task) is waited for as one.
        template <class A>
        requires requires(const A& awaitable) {
            { awaitable.AsOperation() } -> std::convertible_to<AsyncOperationPtr>;
        }
        std::suspend_always yield_value(const A& awaitable) {
            current = awaitable.AsOperation();
            return {};
        }
        template <class Op>
        requires std::is_base_of_v<AsyncOperation, Op> std::suspend_always
        yield_value(std::shared_ptr<Op> op) {
            current = AsyncOperationPtr(std::move(op));
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    // Runs to the next yield. False when the body has finished (or there is no body).
    // An exception thrown by the body is rethrown here, and the routine counts as finished.
    bool MoveNext();
    // The value of the last yield; empty (next frame) before the first step and after the end.
    const Yield& Current() const;
    Yield& Current();
    bool Done() const { return !handle_ || handle_.done(); }
    bool Valid() const { return bool(handle_); }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

inline std::suspend_always Routine::promise_type::yield_value(Routine&& nested) {
    current = Nested{std::make_shared<Routine>(std::move(nested))};
    return {};
}

// Runs a (capturing) lambda's routine while owning the lambda, step for step the same.
template <class F> Routine MakeRoutine(F body) {
    Routine inner = body();
    while (inner.MoveNext())
        co_yield std::move(inner.Current());
}

} // namespace engine
