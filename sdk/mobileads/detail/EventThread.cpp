/*
 * Runs posted work one item at a time, in order, on a single thread that starts on first use.
 * Posting and waiting share a queue and a busy flag under one mutex, while the work itself runs
 * outside it.
 */
#include "sdk/mobileads/detail/EventThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace mobileads::detail {

namespace {

class Worker {
public:
    Worker() : thread_([this] { Run(); }) {}
    // Work still queued is run before the thread ends, since Run returns only on an empty queue.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Post(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
        }
        wake_.notify_all();
    }
    void WaitIdle() {
        if (std::this_thread::get_id() == thread_.get_id()) return; // would wait for itself
        std::unique_lock lock(mutex_);
        // An empty queue is not enough: an item leaves it before it runs, and busy_ covers that
        // time.
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    std::thread::id Id() const { return thread_.get_id(); }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return; // stopping with nothing left
            auto work = std::move(queue_.front());
            queue_.pop_front();
            // Set before unlocking, so no waiter can find the queue empty and the thread idle
            // while work is about to run.
            busy_ = true;
            lock.unlock();
            // Runs unlocked, so work may post more work. It must not throw: an exception leaving
            // the thread's function ends the program.
            work();
            work = nullptr; // captured state goes here, not under the lock
            lock.lock();
            busy_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the members above exist
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}

} // namespace

void EventThread::Post(std::function<void()> work) {
    TheWorker().Post(std::move(work));
}
void EventThread::WaitIdle() {
    TheWorker().WaitIdle();
}
bool EventThread::IsCurrent() {
    return std::this_thread::get_id() == TheWorker().Id();
}
std::thread::id EventThread::Id() {
    return TheWorker().Id();
}

} // namespace mobileads::detail
