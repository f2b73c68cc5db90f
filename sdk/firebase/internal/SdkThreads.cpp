#include "sdk/firebase/internal/SdkThreads.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Debug.h"

namespace firebase::internal {
namespace {

// Leaked on purpose: its threads may still be inside a call when the process exits, so nothing
// they touch may be destroyed by static destructors.
struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> work;
    size_t idle = 0;
    size_t threads = 0;
    static constexpr size_t kMaxThreads = 16;

    void Loop() {
        for (;;) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex);
                ++idle;
                wake.wait(lock, [&] { return !work.empty(); });
                --idle;
                fn = std::move(work.front());
                work.pop_front();
            }
            try {
                fn();
            } catch (const std::exception& e) {
                engine::Debug::LogException(std::string("Cloud SDK call failed: ") + e.what());
            }
        }
    }
};

Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

} // namespace

void RunOnSdkThread(std::function<void()> fn) {
    Pool& pool = ThePool();
    std::lock_guard lock(pool.mutex);
    pool.work.push_back(std::move(fn));
    // Calls block on the network, so a queue behind one slow call would stall the others:
    // grow while nobody is idle, up to a bound.
    if (pool.idle < pool.work.size() && pool.threads < Pool::kMaxThreads) {
        ++pool.threads;
        std::thread([&pool] { pool.Loop(); }).detach();
    }
    pool.wake.notify_one();
}

int64_t NowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace firebase::internal
