#pragma once
// The hand-off of received messages from the socket thread to the main loop: a locked
// first-in first-out queue and a routine that hands one message per frame to a handler.
//
// The queue is bounded in bytes by back-pressure rather than by dropping: once it holds
// maxBytes or more, the socket thread stops reading (PauseIfFull) and the peer's sends wait in
// the operating system's buffers; the routine resumes reading once half of it has drained.
// Datagrams cannot wait in the peer's buffers: their reader asks IsFull and drops them instead.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/core/Routine.h"
#include "ormek/Modules/ServiceModule/IMessage.h"

namespace ormek {

class ReceivedMessageQueue {
public:
    using Deal = std::function<void(const std::shared_ptr<IMessage>&)>;

    static constexpr size_t kDefaultMaxBytes = size_t(8) << 20;

    explicit ReceivedMessageQueue(size_t maxBytes = kDefaultMaxBytes) : maxBytes_(maxBytes) {}

    // Queues MSG; any thread. True when no handling routine is scheduled or running: the
    // caller must then schedule DealRoutine (the flag is already set for it).
    bool Push(std::shared_ptr<IMessage> msg);

    // Main loop. At its start and after each message the routine looks at the queue: empty, it
    // clears the flag and ends; else it waits one frame and hands the oldest message to DEAL.
    // DEAL runs outside the lock, so it may send, disconnect or queue more; an exception it
    // throws is logged and the next message still follows.
    static engine::Routine DealRoutine(std::shared_ptr<ReceivedMessageQueue> queue, Deal deal);

    // Socket thread, after a receive: when the queue holds maxBytes or more, keeps RESUME to
    // be called (once, from the main loop) when it has drained to half, and returns true: the
    // caller reads no more until then. False when there is room; RESUME is dropped.
    bool PauseIfFull(std::function<void()> resume);

    // True while the queue holds maxBytes or more.
    bool IsFull() const;
    size_t Count() const;
    // Payload bytes of the queued messages.
    size_t Bytes() const;
    bool IsPaused() const;
    bool IsDealMesageing() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<IMessage>> ReceiveMessageQueue;
    bool dealing_ = false;
    size_t maxBytes_;
    size_t bytes_ = 0;
    std::function<void()> resume_;
};

} // namespace ormek
