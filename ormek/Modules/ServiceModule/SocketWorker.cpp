#include "ormek/Modules/ServiceModule/SocketWorker.h"

#include <asio.hpp>
#include <engine/core/Debug.h>
#include <thread>

namespace ormek {

struct SocketWorker::Impl {
    asio::io_context context{1};
    asio::executor_work_guard<asio::io_context::executor_type> guard{context.get_executor()};
    std::thread thread;
};

SocketWorker::SocketWorker() : impl_(new Impl()) {
    impl_->thread = std::thread([impl = impl_] {
        for (;;) {
            try {
                impl->context.run();
                return;
            } catch (const std::exception& e) {
                // A completion that throws must not end the socket thread for everyone.
                engine::Debug::LogException(e.what());
            }
        }
    });
}

SocketWorker& SocketWorker::Get() {
    // Never destroyed: sockets, their completions and logging may still be alive at exit.
    static SocketWorker* worker = new SocketWorker();
    return *worker;
}

asio::io_context& SocketWorker::Context() {
    return impl_->context;
}

void SocketWorker::Dispatch(std::function<void()> fn) {
    asio::dispatch(impl_->context, std::move(fn));
}

void SocketWorker::Post(std::function<void()> fn) {
    asio::post(impl_->context, std::move(fn));
}

bool SocketWorker::InWorkerThread() const {
    return impl_->context.get_executor().running_in_this_thread();
}

} // namespace ormek
