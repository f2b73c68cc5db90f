#pragma once
// A multicast callback list. Subscribing and unsubscribing are safe from any thread; Invoke
// calls the handlers subscribed at that moment, in subscription order, outside the lock (so a
// handler may subscribe or unsubscribe).
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ormek {

template <class... A> class Event {
public:
    using Handler = std::function<void(A...)>;

    // An id for Remove.
    int Add(Handler handler) {
        std::lock_guard lock(mutex_);
        int id = ++nextId_;
        handlers_.emplace_back(id, std::move(handler));
        any_.store(true);
        return id;
    }
    void Remove(int id) {
        std::lock_guard lock(mutex_);
        std::erase_if(handlers_, [id](const auto& h) { return h.first == id; });
        any_.store(!handlers_.empty());
    }
    bool Empty() const { return !any_.load(); }

    void Invoke(A... args) const {
        if (!any_.load()) return;
        std::vector<Handler> copy;
        {
            std::lock_guard lock(mutex_);
            copy.reserve(handlers_.size());
            for (auto& h : handlers_)
                copy.push_back(h.second);
        }
        for (auto& h : copy)
            if (h) h(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, Handler>> handlers_;
    int nextId_ = 0;
    std::atomic<bool> any_{false};
};

} // namespace ormek
