#pragma once
// The hand-off of received messages from the socket thread to the main loop: a locked
// first-in first-out queue and a routine that hands one message per frame to a handler.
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

    // Queues MSG; any thread. True when no handling routine is scheduled or running: the
    // caller must then schedule DealRoutine (the flag is already set for it).
    bool Push(std::shared_ptr<IMessage> msg);

    // Main loop. At its start and after each message the routine looks at the queue: empty, it
    // clears the flag and ends; else it waits one frame and hands the oldest message to DEAL.
    // DEAL runs outside the lock, so it may send, disconnect or queue more; an exception it
    // throws is logged and the next message still follows.
    static engine::Routine DealRoutine(std::shared_ptr<ReceivedMessageQueue> queue, Deal deal);

    size_t Count() const;
    bool IsDealMesageing() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<IMessage>> ReceiveMessageQueue;
    bool dealing_ = false;
};

} // namespace ormek
