#pragma once
// An event of an ad: handlers subscribed with +=, raised on the SDK's event thread. Safe to
// subscribe, clear and raise from any thread; a handler runs outside the event's lock, so it
// may subscribe or destroy the ad that raised it.
#include <functional>
#include <mutex>
#include <vector>

namespace mobileads {

template <class... A> class AdEvent {
public:
    using Handler = std::function<void(A...)>;

    AdEvent& operator+=(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
        return *this;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return handlers_.size();
    }
    void Raise(const A&... args) const {
        std::vector<Handler> copy;
        {
            std::lock_guard lock(mutex_);
            copy = handlers_;
        }
        for (auto& h : copy)
            if (h) h(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Handler> handlers_;
};

} // namespace mobileads
