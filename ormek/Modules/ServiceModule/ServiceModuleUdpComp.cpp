#include "ormek/Modules/ServiceModule/ServiceModuleUdpComp.h"

#include "ormek/Modules/ServiceModule/ServiceModule.h"
#include "ormek/Modules/ServiceModule/UdpClient.h"

namespace ormek {

ServiceModuleUdpComp::ServiceModuleUdpComp() = default;
ServiceModuleUdpComp::~ServiceModuleUdpComp() = default;

void ServiceModuleUdpComp::Shutdown() {
    client_.reset();
}

void ServiceModuleUdpComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<ServiceModule>::Load(module, {});
    if (!NetWork_UDP()) return; // logged; the component stays loading
    State = ModelCompBaseState::LoadEnd;
    module->LoadEnd();
}

bool ServiceModuleUdpComp::NetWork_UDP() {
    ServiceModule* owner = MyModule;
    if (!owner) return false;
    // The module holds this component; the client detaches before it goes, so OWNER is valid
    // whenever the handler runs.
    client_ = std::make_unique<UdpClient>(UdpClient::Handler{
        [owner](std::span<const uint8_t> data) { return owner->RecvMessage(data); }});
    client_->SetServer(owner->ip, owner->udpprot);
    if (!client_->NetWork_UDP()) {
        client_.reset();
        return false;
    }
    return true;
}

void ServiceModuleUdpComp::SendMsg(const IMessage& Msg) {
    if (!client_) return;
    if (MyModule) client_->SetServer(MyModule->ip, MyModule->udpprot);
    client_->Send(Msg.ToBytes());
}

void ServiceModuleUdpComp::SetServer(const std::string& ip, int32_t port) {
    if (client_) client_->SetServer(ip, port);
}

uint16_t ServiceModuleUdpComp::LocalPort() const {
    return client_ ? client_->LocalPort() : 0;
}

} // namespace ormek
