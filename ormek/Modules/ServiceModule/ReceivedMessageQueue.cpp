#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"

#include "engine/core/Debug.h"

namespace ormek {

bool ReceivedMessageQueue::Push(std::shared_ptr<IMessage> msg) {
    std::lock_guard lock(mutex_);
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
                queue->dealing_ = false;
                co_return;
            }
        }
        co_yield nullptr;
        std::shared_ptr<IMessage> msg;
        {
            std::lock_guard lock(queue->mutex_);
            msg = std::move(queue->ReceiveMessageQueue.front());
            queue->ReceiveMessageQueue.pop_front();
        }
        try {
            if (deal) deal(msg);
        } catch (const std::exception& e) {
            engine::Debug::LogException(e.what());
        }
    }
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
