#pragma once
// Tells open event streams that a root of the tree has changed. Writers publish after their
// commit; a stream waits for a newer version of its root, then reads the value again.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace cloud {

class ChangeFeed {
public:
    void Publish(const std::string& root);
    uint64_t Version(const std::string& root);
    // Waits until ROOT's version differs from SEEN, the deadline passes or Stop is called;
    // returns the version then.
    uint64_t WaitForChange(const std::string& root, uint64_t seen,
                           std::chrono::steady_clock::time_point deadline);
    // Wakes every waiter for good (server shutdown).
    void Stop();
    bool Stopped();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, uint64_t> versions_;
    bool stopped_ = false;
};

} // namespace cloud
