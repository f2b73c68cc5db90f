#pragma once
// A callback with an identity, so that it can be unsubscribed: two delegates are the same
// listener when both were made from the same function, from the same object and member
// function, or when one is a copy of the other (a lambda wrapped once and kept).
//
//   EventDelegate1 onReady(&view, &View::Refresh);   // same target, same method
//   EventDelegate1 onTick([] { ... });               // a copy of onTick is the same listener
//
// TAG keeps listener kinds with the same signature apart.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace ormek {

template <class Sig, class Tag = void> class Delegate;

template <class R, class... A, class Tag> class Delegate<R(A...), Tag> {
public:
    Delegate() = default;
    // A free function: identified by the function.
    Delegate(R (*fn)(A...)) : fn_(fn), target_(nullptr) { SetMethod(fn); }
    // A member function of TARGET: identified by both.
    template <class T>
    Delegate(T* target, R (T::*method)(A...))
        : fn_([target, method](A... args) -> R { return (target->*method)(args...); }),
          target_(target) {
        SetMethod(method);
    }
    // Any other callable: identified by this delegate and its copies.
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Delegate> &&
             !std::is_same_v<std::decay_t<F>, R (*)(A...)> && std::is_invocable_r_v<R, F&, A...>)
        Delegate(F callable)
        : fn_(std::move(callable)), target_(nullptr) {
        uint64_t id = NextId();
        std::memcpy(method_, &id, sizeof id);
        methodSize_ = sizeof id;
        unique_ = true;
    }

    R operator()(A... args) const { return fn_(args...); }
    explicit operator bool() const { return bool(fn_); }

    bool operator==(const Delegate& other) const {
        return unique_ == other.unique_ && target_ == other.target_ &&
               methodSize_ == other.methodSize_ &&
               std::memcmp(method_, other.method_, methodSize_) == 0;
    }

private:
    // One counter for every callable kind of this delegate type (a counter inside the
    // constructor template would restart for each lambda type and hand out equal ids).
    static uint64_t NextId() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
    template <class M> void SetMethod(M method) {
        static_assert(sizeof(M) <= sizeof(method_), "member pointer too large");
        std::memcpy(method_, &method, sizeof(M));
        methodSize_ = sizeof(M);
    }

    std::function<R(A...)> fn_;
    const void* target_ = nullptr;
    unsigned char method_[2 * sizeof(void*)] = {};
    size_t methodSize_ = 0;
    bool unique_ = false;
};

} // namespace ormek
