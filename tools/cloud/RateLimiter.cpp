/*
 * Refills a client's bucket at the moment of its call, from the time passed since the last one, so
 * no timer runs; one lock covers the whole map.
 */
#include "tools/cloud/RateLimiter.h"

#include <algorithm>

namespace cloud {

bool RateLimiter::Allow(const std::string& client) {
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Full buckets carry no information; dropping them bounds the map by the active clients.
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double earned = std::chrono::duration<double>(now - it->second.last).count() * rate_;
            it = it->second.tokens + earned >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, fresh] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        double earned = std::chrono::duration<double>(now - b.last).count() * rate_;
        b.tokens = std::min(burst_, b.tokens + earned);
        b.last = now;
    }
    // Refused calls keep what they earned: at rate 2, an empty bucket holds 0.5 after 0.25 s, and
    // 1.0 after another, which passes.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

} // namespace cloud
