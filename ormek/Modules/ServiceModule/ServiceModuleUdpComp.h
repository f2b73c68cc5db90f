#pragma once
// The UDP socket of ServiceModule: bound to a system-chosen port when it loads, it reads
// datagrams from the server (the module's ip and udpprot) only and sends framed packets there.
// Its Close does nothing: the socket stays open as long as the component exists.
#include <cstdint>
#include <memory>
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
    // Closes the socket and drops the client (the module is going away).
    void Shutdown();

private:
    std::unique_ptr<UdpClient> client_;
};

} // namespace ormek
