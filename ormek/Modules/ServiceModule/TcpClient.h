#pragma once
// The TCP client machinery of the socket modules: connect, the receive loop with carried-over
// incomplete packets, queued sends, disconnect and close. Framing and the hand-off of messages
// are the owner's (its Handler); sockets run on the socket thread (SocketWorker), so the
// handler's RecvMessage and both notices are called there.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ormek/Modules/ServiceModule/PacketReceiver.h"
#include "ormek/Modules/ServiceModule/StateObject.h"

namespace ormek {

class TcpClient {
public:
    struct Handler {
        // Reads one packet from the start of the bytes and returns its length (see
        // PacketReceiver::Reader); throwing rejects the stream.
        std::function<int(std::span<const uint8_t>)> RecvMessage;
        std::function<void()> NoteSocketConnect;
        std::function<void()> NoteSocketDisconnect;
        // Optional, socket thread, after each receive: true stops reading until the handler
        // calls the given resume function (from any thread, at most once).
        std::function<bool(std::function<void()> resume)> PauseReceive;
    };

    static constexpr int timeout = 500;           // send time-out, milliseconds
    static constexpr int recvBufferSize = 131072; // bytes read per receive
    static constexpr int maxPackage = PacketReceiver::maxPackage;

    // MIN_PACKET: the framing's head size.
    TcpClient(Handler handler, int minPacket);
    // Stops every notice at once, then closes the connection without one.
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Starts connecting to IP (an IPv4 address or a host name) and PORT. When connected already,
    // repeats the connect notice. False, with the error logged, when the attempt cannot start.
    bool Connect(const std::string& ip, int port);
    // Ends the connection and waits until it has ended; the disconnect notice follows only when
    // IS_NOTICE. Throws SocketException (10057) when not connected.
    void Disconnect(bool IsNotice);
    // Sends SIZE bytes of DATA from OFFSET. Not connected: the disconnect notice instead.
    void SocketSend(const std::vector<uint8_t>& data, int offset, int size);
    // Logs "连接服务器 Close" and ends the connection, if any, with a disconnect notice.
    void Close();

    bool IsConnect() const;
    // The connected attempt, or none.
    std::shared_ptr<StateObject> state() const;
    // Bytes of an incomplete packet carried over between receives (as of the last receive).
    size_t BackupSize() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

} // namespace ormek
