#include "ormek/Modules/TimerModule/TimerModuleDataComp.h"

#include "ormek/ModelBase.h"
#include "ormek/Modules/TimerModule/TimerModule.h"

namespace ormek {

void TimerModuleDataComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<TimerModule>::Load(module, agr);
    ModelCompBase<>::LoadEnd();
}

uint32_t TimerModuleDataComp::AddTimer(uint32_t start, int32_t interval,
                                       std::shared_ptr<TimerDataBase> entry) {
    std::lock_guard lock(m_queueLock);
    entry->NInterval = interval;
    entry->NTimerId = ++m_nNextTimerId;
    // 32-bit arithmetic: a timer with start 0 is due 1 ms after the clock of the last tick.
    entry->UnNextTick = uint32_t(start + m_unTick + 1u);
    IsQueue.store(true);
    uint32_t id = entry->NTimerId;
    const uint64_t due = clock64_ + uint64_t(start) + 1u;
    m_queue.Enqueue(id, std::move(entry), due);
    return id;
}

void TimerModuleDataComp::DelTimer(uint32_t timerId) {
    std::lock_guard lock(m_queueLock);
    m_queue.Remove(timerId);
}

void TimerModuleDataComp::Reset() {
    std::lock_guard lock(m_queueLock);
    m_nNextTimerId = 0;
    m_unTick = 0;
    clock64_ = 0;
    while (m_queue.Count() > 0)
        m_queue.Dequeue();
}

int TimerModuleDataComp::Count() {
    std::lock_guard lock(m_queueLock);
    return m_queue.Count();
}

void TimerModuleDataComp::AdvanceClock() {
    if (!m_stopWatch.IsRunning()) {
        m_stopWatch.Start();
        creditedMs_ = 0;
        return;
    }
    // Whole milliseconds since the previous tick. The part of a millisecond left over stays on
    // the stopwatch for the next tick, so the clock keeps pace with real time instead of losing
    // up to a millisecond every frame.
    int64_t total = m_stopWatch.ElapsedMilliseconds();
    clock64_ += uint64_t(total - creditedMs_);
    m_unTick = uint32_t(clock64_);
    creditedMs_ = total;
}

void TimerModuleDataComp::Tick() {
    if (!IsQueue.load()) return;
    {
        std::lock_guard lock(m_queueLock);
        AdvanceClock();
    }
    for (;;) {
        std::shared_ptr<TimerDataBase> due;
        {
            std::lock_guard lock(m_queueLock);
            if (m_queue.Count() == 0 || clock64_ < m_queue.HeadPriority()) break;
            const uint64_t dueAt = m_queue.HeadPriority();
            due = m_queue.Dequeue();
            if (due->NInterval > 0) {
                // Back in the queue before the callback runs, so the callback may delete it.
                due->UnNextTick = uint32_t(due->UnNextTick + uint64_t(due->NInterval));
                m_queue.Enqueue(due->NTimerId, due, dueAt + uint64_t(due->NInterval));
            }
        }
        due->DoAction();
    }
}

} // namespace ormek
