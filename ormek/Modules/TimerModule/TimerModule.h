#pragma once
// One-shot and repeating timers on a millisecond clock of real time, ticked once per frame by
// the root manager. Modules normally reach it through their Module_TimerComp (seconds).
//
//   TimerModule::Instance()->AddTimer(500, [] { ... });           // once, in 500 ms
//   TimerModule::Instance()->AddTimer(0, 100, [] { ... });        // every 100 ms
//   TimerModule::Instance()->AddTimer<int>(0, 0, [](int v) { ... }, 7);
//
// AddTimer, DelTimer and Reset are safe from any thread; callbacks run on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

#include "ormek/IUpdataMode.h"
#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/TimerModule/TimerData.h"
#include "ormek/Modules/TimerModule/TimerModuleDataComp.h"

namespace ormek {

class TimerModule : public ManagerContorBase<TimerModule>, public IUpdataMode {
public:
    std::shared_ptr<TimerModuleDataComp> DataComp;

    using ManagerContorBase<TimerModule>::Load;
    // Adds the data component, then loads as every module does.
    void Load(const Args& agr) override;
    // The frame call: runs the tick (TIME is not used; the clock is real time).
    void Update(float time) override;

    // START: ms from now; INTERVAL: repeat every INTERVAL ms, 0 or less for once. The timer id
    // (0 while the module has not loaded).
    uint32_t AddTimer(uint32_t start, std::function<void()> handler);
    uint32_t AddTimer(uint32_t start, int32_t interval, std::function<void()> handler);
    template <class T>
    uint32_t AddTimer(uint32_t start, int32_t interval,
                      std::type_identity_t<std::function<void(T)>> handler, T arg1) {
        return Add(start, interval,
                   std::make_shared<TimerData<T>>(std::move(handler), std::move(arg1)));
    }
    template <class T, class U>
    uint32_t AddTimer(uint32_t start, int32_t interval,
                      std::type_identity_t<std::function<void(T, U)>> handler, T arg1, U arg2) {
        return Add(start, interval,
                   std::make_shared<TimerData<T, U>>(std::move(handler), std::move(arg1),
                                                     std::move(arg2)));
    }
    template <class T, class U, class V>
    uint32_t AddTimer(uint32_t start, int32_t interval,
                      std::type_identity_t<std::function<void(T, U, V)>> handler, T arg1, U arg2,
                      V arg3) {
        return Add(start, interval,
                   std::make_shared<TimerData<T, U, V>>(std::move(handler), std::move(arg1),
                                                        std::move(arg2), std::move(arg3)));
    }
    // Cancels a pending or repeating timer; unknown ids are ignored.
    void DelTimer(uint32_t timerId);
    // Drops every timer and restarts ids and the clock at 0.
    void Reset();

private:
    uint32_t Add(uint32_t start, int32_t interval, std::shared_ptr<TimerDataBase> entry);
};

} // namespace ormek
