#pragma once
// Token buckets per client: each client may spend BURST at once and earns RATE per second.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace cloud {

class RateLimiter {
public:
    RateLimiter(double ratePerSecond, double burst) : rate_(ratePerSecond), burst_(burst) {}

    // Takes one token of CLIENT's bucket; false when it is empty.
    bool Allow(const std::string& client);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    double rate_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace cloud
