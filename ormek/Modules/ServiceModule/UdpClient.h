#pragma once
// The UDP side of the socket module: one datagram socket bound to a system-chosen port that
// receives from the server only and sends framed packets to it. Receives run on the socket
// thread, so the handler's RecvMessage is called there.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "ormek/Modules/ServiceModule/SocketState.h"

namespace ormek {

class UdpClient {
public:
    struct Handler {
        // Reads one packet from the datagram's bytes (see PacketReceiver::Reader).
        std::function<int(std::span<const uint8_t>)> RecvMessage;
    };

    static constexpr size_t bufferSize = SocketState::bufferSize; // larger datagrams are refused

    explicit UdpClient(Handler handler);
    ~UdpClient();
    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

    // Where datagrams go and the only sender whose datagrams are read. Any thread.
    void SetServer(const std::string& ip, int port);
    // Creates and binds the socket and starts receiving. False, with the error logged, when
    // the socket cannot be made.
    bool NetWork_UDP();
    // Sends BYTES as one datagram to the server. False, with the error logged, when the server
    // address is not an IPv4 address.
    bool Send(std::vector<uint8_t> bytes);
    uint16_t LocalPort() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

} // namespace ormek
