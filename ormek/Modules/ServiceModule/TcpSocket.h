#pragma once
// An IPv4 TCP stream socket on the socket thread (SocketWorker). Construction and Open may
// happen on any thread; every other call must be made on the socket thread, where all
// completions run. Completion handlers keep whatever they capture alive until they have run,
// which is how a connection's state outlives its owner while operations are pending.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace ormek {

class TcpSocket {
public:
    using ConnectHandler = std::function<void(std::error_code error, bool connected)>;
    using ReceiveHandler =
        std::function<void(std::error_code error, size_t bytes, bool peerClosed)>;
    using SendHandler = std::function<void(std::error_code error)>;

    TcpSocket();
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Opens the socket with a send time-out in milliseconds. False, with ERROR, on failure.
    bool Open(int sendTimeoutMs, std::string& error);
    // Connects to HOST (an IPv4 address, or a name resolved to one) and PORT. CONNECTED is
    // false, with no error, when the connect finished but the socket has no peer.
    void AsyncConnect(const std::string& host, uint16_t port, ConnectHandler handler);
    // Reads some bytes into BUFFER (which must stay valid until the handler runs). A peer that
    // closed its side reports PEER_CLOSED with 0 bytes and no error.
    void AsyncReceive(uint8_t* buffer, size_t size, ReceiveHandler handler);
    // Sends all of BYTES. Sends are queued and written one after the other, so packets never
    // interleave. After a failure the sends still queued report an aborted error.
    void AsyncSend(std::vector<uint8_t> bytes, SendHandler handler);
    // Shuts both directions down and closes; pending operations end with an aborted error.
    void Shutdown();
    bool IsOpen() const;

    // True for the error of an operation that ended because the socket was closed.
    static bool IsAborted(const std::error_code& error);

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace ormek
