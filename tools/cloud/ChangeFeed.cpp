#include "tools/cloud/ChangeFeed.h"

namespace cloud {

void ChangeFeed::Publish(const std::string& root) {
    {
        std::lock_guard lock(mutex_);
        ++versions_[root];
    }
    changed_.notify_all();
}

uint64_t ChangeFeed::Version(const std::string& root) {
    std::lock_guard lock(mutex_);
    return versions_[root];
}

uint64_t ChangeFeed::WaitForChange(const std::string& root, uint64_t seen,
                                   std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return stopped_ || versions_[root] != seen; });
    return versions_[root];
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
