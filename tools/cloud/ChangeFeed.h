#pragma once
// Tells open event streams that what they watch has changed. A topic is a root ("ranking") or
// one node ("users/<uid>"); writers publish both after their commit, and a stream waits for a
// newer version of its topic, then reads its value again. Only watched topics are counted, so
// the feed holds one entry per open stream's topic, not one per player ever written.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace cloud {

class ChangeFeed {
public:
    // Starts watching TOPIC; returns its version now.
    uint64_t Watch(const std::string& topic);
    void Unwatch(const std::string& topic);
    void Publish(const std::string& topic);
    // Every watched topic counts as changed (after notices may have been lost).
    void PublishAll();
    // Waits until the watched TOPIC's version differs from SEEN, the deadline passes or Stop is
    // called; returns the version then.
    uint64_t WaitForChange(const std::string& topic, uint64_t seen,
                           std::chrono::steady_clock::time_point deadline);
    // Wakes every waiter for good (server shutdown).
    void Stop();
    bool Stopped();

private:
    struct Entry {
        uint64_t version = 0;
        int watchers = 0;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Entry, std::less<>> topics_;
    bool stopped_ = false;
};

} // namespace cloud
