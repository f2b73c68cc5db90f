#pragma once
// UIEvent: a list of listeners that controls call (a button's onClick, a slider's
// onValueChanged). Listeners may add or remove listeners while it is being invoked; the
// change applies from the next invoke.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"

namespace engine {

template <class... Args> class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    uint64_t AddListener(Listener fn) {
        uint64_t id = ++nextId_;
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(uint64_t id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Calls every listener in the order added. A listener that throws is logged and the
    // others still run.
    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& [id, fn] : copy) {
            if (!fn) continue;
            try {
                fn(args...);
            } catch (const std::exception& e) {
                Debug::LogException(std::string("UI event listener failed: ") + e.what());
            }
        }
    }

private:
    std::vector<std::pair<uint64_t, Listener>> listeners_;
    uint64_t nextId_ = 0;
};

} // namespace engine
