#pragma once
// The receive state of the UDP socket: the buffer one datagram is read into and the sender of
// the last one.
#include <cstdint>
#include <string>
#include <vector>

namespace ormek {

class UdpSocket;

struct SocketState {
    static constexpr size_t bufferSize = 1024;

    UdpSocket* Socket = nullptr;
    std::vector<uint8_t> Buffer = std::vector<uint8_t>(bufferSize);
    // The sender of the last datagram; any address and port 0 before the first.
    struct Endpoint {
        std::string address = "0.0.0.0";
        uint16_t port = 0;
    } RemoteEP;
};

} // namespace ormek
