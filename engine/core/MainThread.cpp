/*
 * Carries calls from other threads to the main thread through one queue guarded by a mutex: Post
 * appends, and Drain empties the queue and runs the calls.
 */
#include "engine/core/MainThread.h"

#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Debug.h"

namespace engine {
namespace {
std::mutex queueMutex;
std::deque<std::function<void()>> queue;
std::thread::id mainId = std::this_thread::get_id();
} // namespace

void MainThread::Post(std::function<void()> fn) {
    std::lock_guard lock(queueMutex);
    queue.push_back(std::move(fn));
}

void MainThread::Drain() {
    std::deque<std::function<void()>> batch;
    {
        // The lock covers only the swap, so a running call may Post without deadlock; what it
        // posts waits for the next Drain.
        std::lock_guard lock(queueMutex);
        batch.swap(queue);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Debug::LogException(std::string("Main-thread call failed: ") + e.what());
        }
    }
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == mainId; }
void MainThread::MarkCurrentAsMain() { mainId = std::this_thread::get_id(); }

} // namespace engine
