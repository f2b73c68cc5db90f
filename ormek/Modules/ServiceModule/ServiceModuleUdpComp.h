#pragma once
// The UDP socket of ServiceModule: bound to a system-chosen port when it loads, it reads
// datagrams from the server (the module's ip and udpprot) only and sends framed packets there.
// Its Close does nothing: the socket stays open as long as the component exists.
//
// Datagrams share the module's received-message queue with the TCP connection. A datagram
// that arrives while the queue is full (ReceivedMessageQueue::kDefaultMaxBytes) is dropped, the
// newest rather than the oldest: what is queued keeps its order, and TCP messages already in
// the queue are never lost to a flood of datagrams. The first drop is logged, every drop counted.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "ormek/ModelCompBase.h"
#include "ormek/Modules/ServiceModule/IMessage.h"

namespace ormek {

class ServiceModule;
class UdpClient;

class ServiceModuleUdpComp : public ModelCompBase<ServiceModule> {
public:
    ServiceModuleUdpComp();
    ~ServiceModuleUdpComp() override;

    // Creates the socket and starts receiving; reports load end unless the socket cannot be made.
    void Load(ModelBase* module, const Args& agr) override;
    void Close() override {}

    bool NetWork_UDP();
    // Frames MSG and sends it as one datagram to the server.
    void SendMsg(const IMessage& Msg);
    // Where datagrams go and whose datagrams are read.
    void SetServer(const std::string& ip, int32_t port);
    uint16_t LocalPort() const;
    // Datagrams from the server dropped because the queue was full. Any thread.
    size_t DroppedDatagrams() const { return dropped_.load(); }
    // Closes the socket and drops the client (the module is going away).
    void Shutdown();

private:
    // Socket thread: queues the datagram's message, or drops it when the queue is full.
    int ReceiveDatagram(ServiceModule* owner, std::span<const uint8_t> data);

    std::atomic<size_t> dropped_{0};
    std::unique_ptr<UdpClient> client_; // last: it stops calling in before the rest goes
};

} // namespace ormek
