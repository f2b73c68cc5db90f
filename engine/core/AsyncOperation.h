#pragma once
// An operation that finishes over several frames (scene load, web request, bundle load).
// Routines can yield one and resume when it is done.
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    // Scene loads hold at 0.9 until this is set; other operations ignore it.
    bool allowActivation = true;
    int priority = 0;

    // Called once on the main thread when the operation completes (at once if it already has).
    void OnCompleted(std::function<void(AsyncOperation&)> callback);

    // For the code that drives the operation.
    void SetProgress(float p) { progress_ = p; }
    void Complete();

private:
    bool done_ = false;
    float progress_ = 0;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

using AsyncOperationPtr = std::shared_ptr<AsyncOperation>;

} // namespace engine
