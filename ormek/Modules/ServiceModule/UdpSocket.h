#pragma once
// An IPv4 UDP socket on the socket thread (SocketWorker). Construction and Open may happen on
// any thread; receives run on the socket thread; SendTo may be called from any thread (the
// send itself is made on the socket thread).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace ormek {

class UdpSocket {
public:
    // BYTES is the datagram's real size: larger than the buffer when it did not fit (the
    // buffer then holds its beginning and ERROR says the message was too long).
    using ReceiveHandler = std::function<void(std::error_code error, size_t bytes,
                                              const std::string& senderIp, uint16_t senderPort)>;

    UdpSocket();
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens the socket and binds it to any local address with a system-chosen port.
    bool Open(std::string& error);
    uint16_t LocalPort() const;
    // Receives one datagram from any sender into BUFFER (valid until the handler runs).
    void AsyncReceiveFrom(uint8_t* buffer, size_t size, ReceiveHandler handler);
    // Sends BYTES as one datagram. False, with ERROR, when IP is not an IPv4 address.
    bool SendTo(std::vector<uint8_t> bytes, const std::string& ip, uint16_t port,
                std::string& error);
    void Close();
    bool IsOpen() const;

    // The canonical text of an IPv4 address ("127.0.0.1"), or nothing when TEXT is not one.
    static std::optional<std::string> ParseIPv4(const std::string& text);
    static bool IsAborted(const std::error_code& error);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace ormek
