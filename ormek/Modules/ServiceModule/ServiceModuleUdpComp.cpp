#include "ormek/Modules/ServiceModule/ServiceModuleUdpComp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"
#include "ormek/Modules/ServiceModule/ServiceModule.h"
#include "ormek/Modules/ServiceModule/ServiceModuleMessageComp.h"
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
        [this, owner](std::span<const uint8_t> data) { return ReceiveDatagram(owner, data); }});
    client_->SetServer(owner->ip, owner->udpprot);
    if (!client_->NetWork_UDP()) {
        client_.reset();
        return false;
    }
    return true;
}

int ServiceModuleUdpComp::ReceiveDatagram(ServiceModule* owner, std::span<const uint8_t> data) {
    // Only this thread queues datagrams, so the queue can pass its bound by one datagram at
    // most (plus what the TCP side reads before it pauses).
    auto queue = owner->GetMessageComp();
    if (!data.empty() && queue && queue->QueueFull()) {
        if (dropped_.fetch_add(1) == 0)
            engine::Debug::LogWarning(
                "UDP datagrams dropped: the received-message queue is full (" +
                std::to_string(queue->QueuedBytes()) + " of " +
                std::to_string(ReceivedMessageQueue::kDefaultMaxBytes) +
                " bytes); further drops are only counted");
        return int(data.size());
    }
    return owner->RecvMessage(data);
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
