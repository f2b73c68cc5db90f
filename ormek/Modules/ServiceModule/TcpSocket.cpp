/*
 * Wraps an asio TCP socket and resolver bound to the socket thread's context. The state lives in a
 * shared Impl that pending operations capture, so it outlasts the TcpSocket until they have
 * finished. Sends go through a queue whose front is the one being written: AsyncSend starts the
 * first write and SendDone starts each following one.
 */
#include "ormek/Modules/ServiceModule/TcpSocket.h"

#include <asio.hpp>
#include <deque>
#include <sys/socket.h>
#include <sys/time.h>

#include "ormek/Modules/ServiceModule/SocketWorker.h"

namespace ormek {

struct TcpSocket::Impl : std::enable_shared_from_this<Impl> {
    asio::ip::tcp::socket socket{SocketWorker::Get().Context()};
    asio::ip::tcp::resolver resolver{SocketWorker::Get().Context()};
    struct PendingSend {
        std::vector<uint8_t> bytes;
        SendHandler handler;
    };
    // The front entry owns the bytes asio is writing, so it must stay in place until SendDone.
    // Adding at the back of a deque does not move it.
    std::deque<PendingSend> sends;

    void WriteFront() {
        asio::async_write(
            socket, asio::buffer(sends.front().bytes),
            [self = shared_from_this()](const std::error_code& ec, size_t) { self->SendDone(ec); });
    }

    void SendDone(const std::error_code& ec) {
        // The entry leaves the queue before its handler runs, so a handler that sends again sees a
        // consistent queue. With A, B and C queued and A failing, A gets the real error and B and
        // C get operation_aborted.
        PendingSend done = std::move(sends.front());
        sends.pop_front();
        if (ec) {
            // The stream is broken part-way through a packet: nothing behind it can be sent.
            std::deque<PendingSend> dropped;
            dropped.swap(sends);
            if (done.handler) done.handler(ec);
            for (auto& p : dropped) {
                if (p.handler) p.handler(asio::error::operation_aborted);
            }
            return;
        }
        // The next write starts before the handler is called, so a send made by the handler cannot
        // start a second write alongside it.
        if (!sends.empty()) WriteFront();
        if (done.handler) done.handler(ec);
    }
};

TcpSocket::TcpSocket() : impl_(std::make_shared<Impl>()) {}

TcpSocket::~TcpSocket() {
    // Pending operations hold the implementation; closing ends them so that it can go.
    SocketWorker::Get().Dispatch([impl = impl_] {
        std::error_code ignored;
        impl->resolver.cancel();
        impl->socket.close(ignored);
    });
}

bool TcpSocket::Open(int sendTimeoutMs, std::string& error) {
    std::error_code ec;
    impl_->socket.open(asio::ip::tcp::v4(), ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    // Splits milliseconds into seconds and microseconds: 500 gives 0 and 500000, 1500 gives 1 and
    // 500000.
    timeval tv{sendTimeoutMs / 1000, (sendTimeoutMs % 1000) * 1000};
    ::setsockopt(impl_->socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return true;
}

void TcpSocket::AsyncConnect(const std::string& host, uint16_t port, ConnectHandler handler) {
    auto finish = [impl = impl_, handler = std::move(handler)](const std::error_code& ec) {
        if (ec) {
            handler(ec, false);
            return;
        }
        std::error_code peerError;
        // Only the error matters here: a socket without a remote endpoint has no peer, which is
        // reported as not connected.
        impl->socket.remote_endpoint(peerError);
        handler({}, !peerError);
    };
    std::error_code parseError;
    const auto address = asio::ip::make_address_v4(host, parseError);
    if (!parseError) {
        impl_->socket.async_connect({address, port}, std::move(finish));
        return;
    }
    impl_->resolver.async_resolve(
        asio::ip::tcp::v4(), host, std::to_string(port),
        [impl = impl_, finish = std::move(finish)](const std::error_code& ec,
                                                   asio::ip::tcp::resolver::results_type results) {
            if (ec) {
                finish(ec);
                return;
            }
            asio::async_connect(
                impl->socket, results,
                [finish](const std::error_code& e, const asio::ip::tcp::endpoint&) { finish(e); });
        });
}

void TcpSocket::AsyncReceive(uint8_t* buffer, size_t size, ReceiveHandler handler) {
    // Returns whatever has arrived, so one read may hold part of a packet or several; splitting
    // them is up to the caller.
    impl_->socket.async_read_some(
        asio::buffer(buffer, size),
        [impl = impl_, handler = std::move(handler)](const std::error_code& ec, size_t bytes) {
            if (ec == asio::error::eof) {
                handler({}, 0, true);
                return;
            }
            handler(ec, bytes, false);
        });
}

void TcpSocket::AsyncSend(std::vector<uint8_t> bytes, SendHandler handler) {
    if (!impl_->socket.is_open()) {
        // This handler runs before AsyncSend returns, unlike those of queued sends.
        if (handler) handler(asio::error::operation_aborted);
        return;
    }
    impl_->sends.push_back({std::move(bytes), std::move(handler)});
    // A size of 1 means nothing was being written. With 2 or more a write is in progress, and
    // SendDone will reach the new entry.
    if (impl_->sends.size() == 1) impl_->WriteFront();
}

void TcpSocket::Shutdown() {
    // Errors are ignored so that closing a socket that never connected or is already closed does
    // no harm.
    std::error_code ignored;
    impl_->resolver.cancel();
    impl_->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    impl_->socket.close(ignored);
}

bool TcpSocket::IsOpen() const {
    return impl_->socket.is_open();
}

bool TcpSocket::IsAborted(const std::error_code& error) {
    return error == asio::error::operation_aborted;
}

} // namespace ormek
