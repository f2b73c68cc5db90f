#pragma once
// A plain singleton: Instance() makes T with its default constructor on first access and keeps
// it for the life of the process (or until ResetInstance, for tests).
#include <memory>
#include <mutex>

namespace ormek {

template <class T> class Singleton {
public:
    static T* Instance() {
        std::lock_guard lock(mutex_);
        if (!instance_) instance_ = std::make_unique<T>();
        return instance_.get();
    }
    static void ResetInstance() {
        std::lock_guard lock(mutex_);
        instance_.reset();
    }

private:
    inline static std::mutex mutex_;
    inline static std::unique_ptr<T> instance_;
};

} // namespace ormek
