/*
 * Runs a TcpClient as a component of the service module. Load creates the client and wires its
 * handler to the module, so received bytes, connection notices and pause requests end up there,
 * while the component's own calls are passed on to the client. The client exists from Load until
 * Close or Shutdown; outside that span the methods answer without it.
 */
#include "ormek/Modules/ServiceModule/ServiceModuleTcpComp.h"

#include "engine/core/Debug.h"
#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/ServiceModule.h"
#include "ormek/Modules/ServiceModule/SocketException.h"
#include "ormek/Modules/ServiceModule/TcpClient.h"

namespace ormek {

// These constants exist in both classes; changing just one of a pair stops the build.
static_assert(ServiceModuleTcpComp::timeout == TcpClient::timeout);
static_assert(ServiceModuleTcpComp::recvBufferSize == TcpClient::recvBufferSize);
static_assert(ServiceModuleTcpComp::maxPackage == TcpClient::maxPackage);

ServiceModuleTcpComp::ServiceModuleTcpComp() = default;
ServiceModuleTcpComp::~ServiceModuleTcpComp() = default;

void ServiceModuleTcpComp::Shutdown() {
    // Unlike Close, this leaves MyModule and the component's state alone. A second call finds no
    // client and does nothing.
    client_.reset();
}

void ServiceModuleTcpComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<ServiceModule>::Load(module, agr);
    ServiceModule* owner = MyModule;
    // Without a module there is nobody to call back, so no client is made, yet loading is still
    // reported as ended.
    if (owner) {
        // The handler is detached (waiting for a call in progress) before this component lets
        // go of its module, so OWNER is valid whenever it runs.
        client_ = std::make_unique<TcpClient>(
            TcpClient::Handler{
                [owner](std::span<const uint8_t> data) { return owner->RecvMessage(data); },
                [owner] { owner->NoteSocketConnect(); },
                [owner] { owner->NoteSocketDisconnect(); },
                [owner](std::function<void()> resume) {
                    return owner->PauseReceive(std::move(resume));
                },
            },
            DefMessage::headsize);
    }
    State = ModelCompBaseState::LoadEnd;
    module->LoadEnd();
}

void ServiceModuleTcpComp::Close() {
    if (client_) {
        client_->Close();
        client_.reset();
    } else {
        // Reached when Load made no client, or after Shutdown or an earlier Close.
        engine::Debug::LogError("连接服务器 Close");
    }
    ModelCompBase<ServiceModule>::Close();
}

bool ServiceModuleTcpComp::Connect(const std::string& ip, int32_t port) {
    return client_ && client_->Connect(ip, port);
}

void ServiceModuleTcpComp::Disconnect(bool IsNotice) {
    if (!client_) throw SocketException::NotConnectedError();
    client_->Disconnect(IsNotice);
}

void ServiceModuleTcpComp::SocketSend(const std::vector<uint8_t>& data, int32_t offset,
                                      int32_t size) {
    if (client_) {
        client_->SocketSend(data, offset, size);
    } else if (MyModule) {
        // A missing client counts as a lost connection here, whereas Disconnect throws for it.
        MyModule->NoteSocketDisconnect();
    }
}

bool ServiceModuleTcpComp::IsConnect() const {
    return client_ && client_->IsConnect();
}

std::shared_ptr<StateObject> ServiceModuleTcpComp::state() const {
    // Null without a client, so callers must test the result before using it.
    return client_ ? client_->state() : nullptr;
}

size_t ServiceModuleTcpComp::BackupSize() const {
    return client_ ? client_->BackupSize() : 0;
}

} // namespace ormek
