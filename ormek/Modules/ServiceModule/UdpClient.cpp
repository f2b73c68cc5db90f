#include "ormek/Modules/ServiceModule/UdpClient.h"

#include <cstdio>
#include <iostream>
#include <optional>

#include "engine/core/Debug.h"
#include "ormek/Modules/ServiceModule/SocketWorker.h"
#include "ormek/Modules/ServiceModule/UdpSocket.h"

namespace ormek {

namespace {

// Receive problems go to the console rather than the log: anyone on the network can send
// datagrams, and a stream of bad ones must not fill the game's log.
void WriteConsole(const std::string& message) {
    std::cout << "发生异常！异常信息：\n" << message << std::endl;
}

} // namespace

struct UdpClient::Core : std::enable_shared_from_this<Core> {
    explicit Core(Handler h) : handler(std::move(h)) { state.Socket = &socket; }

    std::recursive_mutex handlerMutex;
    Handler handler;

    mutable std::mutex serverMutex;
    std::string serverIp;
    std::optional<std::string> serverAddress; // canonical form, for matching senders
    int serverPort = 0;

    UdpSocket socket;
    SocketState state; // socket thread only once receiving

    bool FromServer(const std::string& ip, uint16_t port) const {
        std::lock_guard lock(serverMutex);
        return serverAddress && *serverAddress == ip && serverPort == port;
    }

    void StartReceive() {
        socket.AsyncReceiveFrom(state.Buffer.data(), state.Buffer.size(),
                                [core = shared_from_this()](std::error_code ec, size_t bytes,
                                                            const std::string& ip, uint16_t port) {
                                    core->EndReceiveFromCallback(ec, bytes, ip, port);
                                });
    }

    void EndReceiveFromCallback(std::error_code ec, size_t bytes, const std::string& ip,
                                uint16_t port) {
        if (UdpSocket::IsAborted(ec) || !socket.IsOpen()) return; // closed
        try {
            if (ec) throw std::system_error(ec);
            state.RemoteEP = {ip, port};
            if (FromServer(ip, port)) {
                // Only the datagram's own bytes: the head's length must not reach past them
                // into what an earlier datagram left in the buffer.
                std::lock_guard lock(handlerMutex);
                if (handler.RecvMessage) handler.RecvMessage({state.Buffer.data(), bytes});
            }
        } catch (const std::exception& e) {
            WriteConsole(e.what());
        }
        StartReceive();
    }
};

UdpClient::UdpClient(Handler handler) : core_(std::make_shared<Core>(std::move(handler))) {}

UdpClient::~UdpClient() {
    {
        std::lock_guard lock(core_->handlerMutex);
        core_->handler = {};
    }
    // Ends the pending receive, which holds the core until it has run.
    core_->socket.Close();
}

void UdpClient::SetServer(const std::string& ip, int port) {
    std::lock_guard lock(core_->serverMutex);
    core_->serverIp = ip;
    core_->serverAddress = UdpSocket::ParseIPv4(ip);
    core_->serverPort = port;
}

bool UdpClient::NetWork_UDP() {
    std::string error;
    if (!core_->socket.Open(error)) {
        engine::Debug::LogException(error);
        return false;
    }
    SocketWorker::Get().Dispatch([core = core_] { core->StartReceive(); });
    return true;
}

bool UdpClient::Send(std::vector<uint8_t> bytes) {
    std::string ip;
    int port;
    {
        std::lock_guard lock(core_->serverMutex);
        ip = core_->serverIp;
        port = core_->serverPort;
    }
    std::string error;
    if (port < 0 || port > 0xFFFF) {
        engine::Debug::LogException("UDP port out of range: " + std::to_string(port));
        return false;
    }
    if (!core_->socket.SendTo(std::move(bytes), ip, uint16_t(port), error)) {
        engine::Debug::LogException(error);
        return false;
    }
    return true;
}

uint16_t UdpClient::LocalPort() const {
    return core_->socket.LocalPort();
}

} // namespace ormek
