#pragma once
// A framework module that keeps one TCP connection and one UDP socket to a game server and
// exchanges DefMessage packets with it. Sockets work on the socket thread; every complete
// message is queued and handed to the main loop, one per frame, through DealMessage.
//
// A game consumes the traffic through the callbacks below, all called on the main loop:
//
//   auto* net = ServiceModule::Instance();
//   net->OnDealMessage = [](const IMessage& m, const nlohmann::json* json) { ... };
//   net->OnSocketConnect = [] { ... };
//   net->Connect("127.0.0.1", 9000);
//
// or by deriving from it and overriding DealMessage / NoteSocketConnect / NoteSocketDisconnect
// (the notices are then called on the socket thread, so such a subclass calls StopSockets()
// first in its destructor: the socket thread must not call it while it is being destroyed).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ormek/ManagerContorBase.h"
#include "ormek/Modules/ServiceModule/IMessage.h"
#include "ormek/Modules/ServiceModule/MessageType.h"
#include "ormek/Modules/ServiceModule/ProtoType.h"

namespace ormek {

class ServiceModuleTcpComp;
class ServiceModuleUdpComp;
class ServiceModuleMessageComp;

class ServiceModule : public ManagerContorBase<ServiceModule> {
public:
    std::string ip;      // server address (also the UDP destination), set by Connect
    int32_t prot = 0;    // server TCP port, set by Connect
    int32_t udpprot = 0; // server UDP port, set by InitUdp
    MessageType msgType = MessageType::DefMessage; // this module always frames DefMessages
    ProtoType protoType = ProtoType::ProtoBuff;

    // Main loop: one received message; JSON is its parsed payload when protoType is Json and
    // the payload parsed, else null.
    std::function<void(const IMessage& msg, const nlohmann::json* json)> OnDealMessage;
    // Main loop, at the timer tick after the connection was made / ended (or a send found
    // none). Set them before connecting.
    std::function<void()> OnSocketConnect;
    std::function<void()> OnSocketDisconnect;

    ServiceModule();
    // Stops the sockets (StopSockets) before the module's parts go.
    ~ServiceModule() override;
    // Ends both sockets without notices and waits until no socket callback runs any more.
    void StopSockets();

    using ManagerContorBase<ServiceModule>::Load;
    // Adds the timer, routine, message and TCP components, then loads them.
    void Load(const Args& _Agr) override;
    // Closes the components (the TCP connection with its disconnect notice), then lets them go,
    // the UDP socket with them.
    void Close() override;

    void Connect(const std::string& Addr, int32_t Prot);
    // Ends the connection without a disconnect notice. Throws SocketException (10057) when not
    // connected.
    void Disconnect();
    // Frames and sends over TCP. Throws std::invalid_argument for a payload over 65528 bytes.
    void SendMessage(uint16_t mainId, uint16_t subId, const std::vector<uint8_t>& buffer);
    // The same for text, sent as ASCII: every character outside ASCII becomes '?'.
    void SendMessage(uint16_t mainId, uint16_t subId, std::string_view _buffer);
    void InitUdp(int32_t prot);
    void SendMesageUdp(uint16_t mainId, uint16_t subId, const std::vector<uint8_t>& buffer);

    // Socket thread: reads one message from the start of BUFFER and queues it when whole;
    // returns its packet length (see PacketReceiver::Reader), -1 for an empty buffer.
    int32_t RecvMessage(std::span<const uint8_t> buffer);
    // Socket thread, after a receive: true (keeping RESUME) while the received-message queue
    // is full, so the connection stops reading until the main loop has drained it.
    bool PauseReceive(std::function<void()> resume);
    // Main loop: one received message.
    virtual void DealMessage(const std::shared_ptr<IMessage>& msg);
    // The connection was made / ended. Called on the socket thread (on the caller's thread when
    // Connect finds a connection or a send finds none); they pass the notice on to
    // OnSocketConnect / OnSocketDisconnect on the main loop through a zero-delay timer.
    virtual void NoteSocketConnect();
    virtual void NoteSocketDisconnect();

    bool IsConnect() const;
    std::shared_ptr<ServiceModuleTcpComp> GetTcpComp() const { return TcpComp; }
    std::shared_ptr<ServiceModuleUdpComp> GetUdpComp() const { return UdpComp; }
    std::shared_ptr<ServiceModuleMessageComp> GetMessageComp() const;

private:
    std::shared_ptr<ServiceModuleTcpComp> TcpComp;
    std::shared_ptr<ServiceModuleUdpComp> UdpComp;
    // Read from the socket thread, cleared by Close.
    mutable std::mutex messageCompMutex_;
    std::shared_ptr<ServiceModuleMessageComp> MessageComp;
};

} // namespace ormek
