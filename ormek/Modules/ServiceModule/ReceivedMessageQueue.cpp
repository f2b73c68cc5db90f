/*
 * Passes messages between threads under one mutex. Push adds a message and tells whether a routine
 * must be started; DealRoutine takes messages out until the queue is empty, keeps the byte count
 * in step and calls the stored resume function once enough has drained.
 */
#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"

#include "engine/core/Debug.h"

namespace ormek {

namespace {
size_t SizeOf(const std::shared_ptr<IMessage>& msg) {
    return msg ? msg->GetMsg().size() + 1 : 1; // an empty message still takes room
}
} // namespace

bool ReceivedMessageQueue::Push(std::shared_ptr<IMessage> msg) {
    std::lock_guard lock(mutex_);
    // Counted before the move below, which leaves msg null.
    bytes_ += SizeOf(msg);
    ReceiveMessageQueue.push_back(std::move(msg));
    if (dealing_) return false;
    dealing_ = true;
    return true;
}

engine::Routine ReceivedMessageQueue::DealRoutine(std::shared_ptr<ReceivedMessageQueue> queue,
                                                  Deal deal) {
    for (;;) {
        {
            std::lock_guard lock(queue->mutex_);
            if (queue->ReceiveMessageQueue.empty()) {
                // Cleared under the same lock as the empty test: an earlier Push is seen here, a
                // later one returns true and gets a new routine, so no message is stranded.
                queue->dealing_ = false;
                co_return;
            }
        }
        co_yield nullptr;
        std::shared_ptr<IMessage> msg;
        std::function<void()> resume;
        {
            std::lock_guard lock(queue->mutex_);
            msg = std::move(queue->ReceiveMessageQueue.front());
            queue->ReceiveMessageQueue.pop_front();
            queue->bytes_ -= SizeOf(msg);
            // With a limit of 1000 bytes, a pause ends when 500 or fewer remain.
            if (queue->resume_ && queue->bytes_ <= queue->maxBytes_ / 2) {
                resume = std::move(queue->resume_);
                queue->resume_ = nullptr;
            }
        }
        // Called after the lock is released, since a resume that came back into this queue would
        // deadlock.
        if (resume) resume();
        try {
            if (deal) deal(msg);
        } catch (const std::exception& e) {
            engine::Debug::LogException(e.what());
        }
    }
}

bool ReceivedMessageQueue::PauseIfFull(std::function<void()> resume) {
    std::lock_guard lock(mutex_);
    // Test and store share one lock, so the queue cannot drain between them and leave resume
    // uncalled.
    if (bytes_ < maxBytes_) return false;
    resume_ = std::move(resume);
    return true;
}

bool ReceivedMessageQueue::IsFull() const {
    std::lock_guard lock(mutex_);
    return bytes_ >= maxBytes_;
}

size_t ReceivedMessageQueue::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

bool ReceivedMessageQueue::IsPaused() const {
    std::lock_guard lock(mutex_);
    return resume_ != nullptr;
}

size_t ReceivedMessageQueue::Count() const {
    std::lock_guard lock(mutex_);
    return ReceiveMessageQueue.size();
}

bool ReceivedMessageQueue::IsDealMesageing() const {
    std::lock_guard lock(mutex_);
    return dealing_;
}

} // namespace ormek
