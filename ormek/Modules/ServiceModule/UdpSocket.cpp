/*
 * Wraps an asio UDP socket whose state is shared between the object and the operations started on
 * it, so that state outlives the object while work is pending. Open and the queries act on the
 * calling thread, while sends and closing are dispatched to SocketWorker. Open has to succeed
 * before a receive can work, and each receive delivers one datagram, so the caller starts the next
 * itself.
 */
#include "ormek/Modules/ServiceModule/UdpSocket.h"

#include <asio.hpp>
#include <sys/socket.h>

#include "engine/core/Debug.h"
#include "ormek/Modules/ServiceModule/SocketWorker.h"

namespace ormek {

struct UdpSocket::Impl {
    asio::ip::udp::socket socket{SocketWorker::Get().Context()};
    // Filled by asio when a receive completes. There is one per socket, so only one receive may be
    // pending at a time.
    asio::ip::udp::endpoint sender;
};

UdpSocket::UdpSocket() : impl_(std::make_shared<Impl>()) {}

UdpSocket::~UdpSocket() {
    // The lambda holds impl rather than this, because it may run after the object is gone.
    SocketWorker::Get().Dispatch([impl = impl_] {
        std::error_code ignored;
        impl->socket.close(ignored);
    });
}

bool UdpSocket::Open(std::string& error) {
    std::error_code ec;
    impl_->socket.open(asio::ip::udp::v4(), ec);
    // Port 0 lets the system choose. Bind is skipped after a failed open, so ec keeps the first
    // error.
    if (!ec) impl_->socket.bind({asio::ip::address_v4::any(), 0}, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

uint16_t UdpSocket::LocalPort() const {
    std::error_code ec;
    const auto endpoint = impl_->socket.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void UdpSocket::AsyncReceiveFrom(uint8_t* buffer, size_t size, ReceiveHandler handler) {
    // MSG_TRUNC makes the kernel report a datagram's real length, so one that did not fit the
    // buffer is reported as an error instead of being read cut short.
#ifdef MSG_TRUNC
    const int flags = MSG_TRUNC;
#else
    const int flags = 0;
#endif
    impl_->socket.async_receive_from(
        asio::buffer(buffer, size), impl_->sender, flags,
        [impl = impl_, size, handler = std::move(handler)](const std::error_code& ec,
                                                           size_t bytes) {
            std::error_code error = ec;
            // With MSG_TRUNC, a 1500-byte datagram in a 1000-byte buffer gives bytes = 1500 and
            // becomes message_size.
            if (!error && bytes > size) error = std::make_error_code(std::errc::message_size);
            std::error_code ignored;
            handler(error, bytes, impl->sender.address().to_string(ignored), impl->sender.port());
        });
}

bool UdpSocket::SendTo(std::vector<uint8_t> bytes, const std::string& ip, uint16_t port,
                       std::string& error) {
    std::error_code ec;
    const auto address = asio::ip::make_address_v4(ip, ec);
    if (ec) {
        error = "An invalid IP address was specified: " + ip;
        return false;
    }
    // From here the result is true: a failure of the send itself reaches only the log.
    SocketWorker::Get().Dispatch([impl = impl_, address, port, bytes = std::move(bytes)]() mutable {
        // Asio does not copy the data, so the completion handler shares ownership of it until the
        // send is over.
        auto data = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
        impl->socket.async_send_to(asio::buffer(*data), {address, port},
                                   [impl, data](const std::error_code& e, size_t) {
                                       if (e && e != asio::error::operation_aborted) {
                                           engine::Debug::LogException(e.message());
                                       }
                                   });
    });
    return true;
}

void UdpSocket::Close() {
    SocketWorker::Get().Dispatch([impl = impl_] {
        std::error_code ignored;
        impl->socket.close(ignored);
    });
}

bool UdpSocket::IsOpen() const {
    return impl_->socket.is_open();
}

std::optional<std::string> UdpSocket::ParseIPv4(const std::string& text) {
    std::error_code ec;
    // Parsing and printing again gives the same spelling that receives report for a sender, so the
    // two can be compared as strings.
    const auto address = asio::ip::make_address_v4(text, ec);
    if (ec) return std::nullopt;
    return address.to_string();
}

bool UdpSocket::IsAborted(const std::error_code& error) {
    return error == asio::error::operation_aborted;
}

} // namespace ormek
