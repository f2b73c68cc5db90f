#pragma once
// The socket thread: one asio context run by one worker thread for the whole process. Every
// socket completion of the socket services runs there, one at a time. Internal to the socket
// services; include it from .cpp files only.
#include <functional>

namespace asio {
class io_context;
}

namespace ormek {

class SocketWorker {
public:
    // The process-wide worker, started on first use and kept until the process ends (sockets
    // and pending completions may outlive any one owner).
    static SocketWorker& Get();

    asio::io_context& Context();
    // Runs FN on the worker thread: at once when called there, else queued.
    void Dispatch(std::function<void()> fn);
    // Queues FN for the worker thread, even when called there.
    void Post(std::function<void()> fn);
    bool InWorkerThread() const;

private:
    SocketWorker();
    struct Impl;
    Impl* impl_;
};

} // namespace ormek
