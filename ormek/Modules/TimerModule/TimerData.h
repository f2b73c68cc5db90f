#pragma once
// Timer entries: the timer's id, its repeat interval and due time, and the callback with the
// values it is called with. TimerData<> takes no values; TimerData<T>, <T,U>, <T,U,V> keep
// one, two or three and pass them on every run.
#include <any>
#include <cstdint>
#include <functional>
#include <utility>

namespace ormek {

class TimerDataBase {
public:
    virtual ~TimerDataBase() = default;

    uint32_t NTimerId = 0;
    int32_t NInterval = 0;   // repeat interval in ms; 0 or less: one-shot
    uint64_t UnNextTick = 0; // due time on the module clock, ms

    // The callback as an untyped value: a std::function of the entry's callback type.
    virtual std::any Action() const = 0;
    // Throws std::bad_any_cast when ACTION does not hold that std::function type.
    virtual void SetAction(std::any action) = 0;
    virtual void DoAction() = 0;
};

template <class... Ts> class TimerData;

template <> class TimerData<> : public TimerDataBase {
public:
    using Callback = std::function<void()>;
    explicit TimerData(Callback action = {}) : m_action(std::move(action)) {}
    std::any Action() const override { return m_action; }
    void SetAction(std::any action) override { m_action = std::any_cast<Callback>(action); }
    void DoAction() override {
        if (m_action) m_action();
    }
    Callback m_action;
};

template <class T> class TimerData<T> : public TimerDataBase {
public:
    using Callback = std::function<void(T)>;
    TimerData(Callback action, T arg1) : m_action(std::move(action)), m_arg1(std::move(arg1)) {}
    std::any Action() const override { return m_action; }
    void SetAction(std::any action) override { m_action = std::any_cast<Callback>(action); }
    void DoAction() override {
        if (m_action) m_action(m_arg1);
    }
    Callback m_action;
    T m_arg1;
};

template <class T, class U> class TimerData<T, U> : public TimerDataBase {
public:
    using Callback = std::function<void(T, U)>;
    TimerData(Callback action, T arg1, U arg2)
        : m_action(std::move(action)), m_arg1(std::move(arg1)), m_arg2(std::move(arg2)) {}
    std::any Action() const override { return m_action; }
    void SetAction(std::any action) override { m_action = std::any_cast<Callback>(action); }
    void DoAction() override {
        if (m_action) m_action(m_arg1, m_arg2);
    }
    Callback m_action;
    T m_arg1;
    U m_arg2;
};

template <class T, class U, class V> class TimerData<T, U, V> : public TimerDataBase {
public:
    using Callback = std::function<void(T, U, V)>;
    TimerData(Callback action, T arg1, U arg2, V arg3)
        : m_action(std::move(action)), m_arg1(std::move(arg1)), m_arg2(std::move(arg2)),
          m_arg3(std::move(arg3)) {}
    std::any Action() const override { return m_action; }
    void SetAction(std::any action) override { m_action = std::any_cast<Callback>(action); }
    void DoAction() override {
        if (m_action) m_action(m_arg1, m_arg2, m_arg3);
    }
    Callback m_action;
    T m_arg1;
    U m_arg2;
    V m_arg3;
};

} // namespace ormek
