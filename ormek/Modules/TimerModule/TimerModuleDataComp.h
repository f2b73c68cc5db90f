#pragma once
// The timer module's state: a millisecond clock of real time, ticked once per frame, and the
// queue of pending timers ordered by due time.
//
// The clock reads the engine's stopwatch (real time, unaffected by the game's time scale) and
// starts counting at the first tick after the first timer was added. AddTimer, DelTimer and
// Reset may be called from any thread; Tick runs on the main thread and calls the timers'
// callbacks outside the lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/core/Clock.h"
#include "ormek/ModelCompBase.h"
#include "ormek/Modules/TimerModule/KeyedPriorityQueue.h"
#include "ormek/Modules/TimerModule/TimerData.h"

namespace ormek {

class TimerModule;
extern template class ModelCompBase<TimerModule>;

class TimerModuleDataComp : public ModelCompBase<TimerModule> {
public:
    using Queue = KeyedPriorityQueue<uint32_t, std::shared_ptr<TimerDataBase>, uint64_t>;

    uint32_t m_nNextTimerId = 0; // the last id handed out
    uint32_t m_unTick = 0;       // the module clock, ms
    Queue m_queue;
    engine::Stopwatch m_stopWatch;
    // Recursive: a FirstElementChanged handler runs under it and may add timers.
    std::recursive_mutex m_queueLock;
    std::atomic<bool> IsQueue{false}; // set by the first timer, never cleared

    // Reports load end at once.
    void Load(ModelBase* module, const Args& agr) override;

    // Queues ENTRY due START ms after the clock value of the last tick (plus 1 ms); its id.
    uint32_t AddTimer(uint32_t start, int32_t interval, std::shared_ptr<TimerDataBase> entry);
    void DelTimer(uint32_t timerId);
    // Drops every timer; ids and clock restart at 0 (the stopwatch keeps running).
    void Reset();
    // Advances the clock by the real time since the previous tick and runs what is due: each
    // due one-shot once; each due repeating timer once per interval it is behind, re-queued
    // before its callback runs.
    void Tick();

    int Count();

private:
    void AdvanceClock();
    int64_t creditedMs_ = 0; // stopwatch milliseconds already added to m_unTick
    // The clock without its 32-bit wrap (m_unTick is its low half). Queue priorities are due
    // times on this clock, so the order and the due test stay right when m_unTick wraps after
    // 49.7 days; UnNextTick keeps the due time on the 32-bit clock.
    uint64_t clock64_ = 0;
};

} // namespace ormek
