/*
 * Keeps a version counter per watched topic behind one mutex, and wakes waiters through one shared
 * condition variable. A watcher takes the version from Watch, passes it to WaitForChange, and
 * carries the returned version into the next wait.
 */
#include "tools/cloud/ChangeFeed.h"

namespace cloud {

uint64_t ChangeFeed::Watch(const std::string& topic) {
    std::lock_guard lock(mutex_);
    Entry& e = topics_[topic];
    ++e.watchers;
    return e.version;
}

void ChangeFeed::Unwatch(const std::string& topic) {
    std::lock_guard lock(mutex_);
    auto it = topics_.find(topic);
    // The last watcher removes the entry; a later Watch starts again at version 0.
    if (it != topics_.end() && --it->second.watchers <= 0) topics_.erase(it);
}

void ChangeFeed::Publish(const std::string& topic) {
    {
        std::lock_guard lock(mutex_);
        auto it = topics_.find(topic);
        if (it == topics_.end()) return;
        ++it->second.version;
    }
    changed_.notify_all();
}

void ChangeFeed::PublishAll() {
    {
        std::lock_guard lock(mutex_);
        for (auto& [topic, e] : topics_)
            ++e.version;
    }
    changed_.notify_all();
}

uint64_t ChangeFeed::WaitForChange(const std::string& topic, uint64_t seen,
                                   std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    auto version = [&] {
        auto it = topics_.find(topic);
        return it == topics_.end() ? seen : it->second.version;
    };
    // Publishing any topic wakes every waiter, so the predicate sends those whose own version is
    // unchanged back to sleep.
    changed_.wait_until(lock, deadline, [&] { return stopped_ || version() != seen; });
    return version();
}

void ChangeFeed::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

bool ChangeFeed::Stopped() {
    std::lock_guard lock(mutex_);
    return stopped_;
}

} // namespace cloud
