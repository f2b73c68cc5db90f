/*
 * Ties the service module to its socket client and to the main loop. The TCP component owns a
 * TcpClient whose handlers call the module: bytes go to RecvMessage, which hands parsed messages
 * to the message component's queue. A routine started from a timer then passes them to
 * DealMessage. The client is made at Load for the framing chosen at that time, and Connect may
 * replace it. Both components report load end to the module as soon as their own Load is done.
 */
#include "engine/core/Debug.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModule.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModuleMessageComp.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModuleTcpComp.h"
#include "ormek/Modules/LuaServiceModule/VornMessage.h"
#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/SocketException.h"
#include "ormek/Modules/ServiceModule/TcpClient.h"
#include "ormek/Modules/ServiceModule/ZeroDelayTimer.h"

namespace ormek {

// Instantiated here, where LuaServiceModule is a complete type; the component headers only declare
// it.
template class ModelCompBase<LuaServiceModule>;

LuaServiceModuleTcpComp::LuaServiceModuleTcpComp() = default;
// Defined here because destroying the unique_ptr needs the full TcpClient type, which the header
// only declares.
LuaServiceModuleTcpComp::~LuaServiceModuleTcpComp() = default;

void LuaServiceModuleTcpComp::Shutdown() {
    // Used when the module is being destroyed: the client goes, but the component's own Close does
    // not run.
    client_.reset();
}

void LuaServiceModuleTcpComp::MakeClient() {
    // Copied to a local because the handlers capture the module itself, not this component.
    LuaServiceModule* owner = MyModule;
    if (!owner) return;
    // The receiver tells incomplete heads from unusable lengths by the framing's head size.
    minPacket_ =
        owner->msgType == MessageType::VornMessage ? VornMessage::headsize : DefMessage::headsize;
    // The handler is detached (waiting for a call in progress) before this component lets go
    // of its module, so OWNER is valid whenever it runs.
    client_ = std::make_unique<TcpClient>(
        TcpClient::Handler{
            [owner](std::span<const uint8_t> data) { return owner->RecvMessage(data); },
            [owner] { owner->NoteSocketConnect(); },
            [owner] { owner->NoteSocketDisconnect(); },
            // The socket stops reading while the script has not taken its messages, so a
            // flooding peer waits in its own buffers instead of this process's memory.
            [owner](std::function<void()> resume) {
                // The local shared_ptr keeps the queue's component alive during the call. Once the
                // module has closed the answer is false, so reading is not paused.
                auto comp = owner->GetMessageComp();
                return comp && comp->PauseIfFull(std::move(resume));
            },
        },
        minPacket_);
}

void LuaServiceModuleTcpComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<LuaServiceModule>::Load(module, agr);
    MakeClient();
    // Must be set before the module is asked, or this component would still count as loading and
    // the check would fail.
    State = ModelCompBaseState::LoadEnd;
    module->LoadEnd();
}

void LuaServiceModuleTcpComp::Close() {
    if (client_) {
        // The client goes before the base Close, while the module its handlers point to is still
        // attached.
        client_->Close();
        client_.reset();
    } else {
        engine::Debug::LogError("连接服务器 Close");
    }
    ModelCompBase<LuaServiceModule>::Close();
}

bool LuaServiceModuleTcpComp::Connect(const std::string& ip, int32_t port) {
    // The script may choose the framing after load: a new connection follows its choice.
    if (client_ && !client_->IsConnect() && MyModule) {
        int want = MyModule->msgType == MessageType::VornMessage ? VornMessage::headsize
                                                                 : DefMessage::headsize;
        // A live connection keeps its client. Otherwise only a different head size calls for a new
        // one, since that is the only framing detail the client is given.
        if (want != minPacket_) MakeClient();
    }
    // Also false when there is no client, as before Load or after Close.
    return client_ && client_->Connect(ip, port);
}

void LuaServiceModuleTcpComp::Disconnect(bool IsNotice) {
    if (!client_) throw SocketException::NotConnectedError();
    client_->Disconnect(IsNotice);
}

void LuaServiceModuleTcpComp::SocketSend(const std::vector<uint8_t>& data, int32_t offset,
                                         int32_t size) {
    if (client_)
        client_->SocketSend(data, offset, size);
    else if (MyModule)
        MyModule->NoteSocketDisconnect();
}

bool LuaServiceModuleTcpComp::IsConnect() const {
    return client_ && client_->IsConnect();
}

std::shared_ptr<StateObject> LuaServiceModuleTcpComp::state() const {
    return client_ ? client_->state() : nullptr;
}

void LuaServiceModuleMessageComp::Load(ModelBase* module, const Args& agr) {
    ModelCompBase<LuaServiceModule>::Load(module, agr);
    // There is nothing to wait for, so loading ends at once; the state again comes before the
    // question to the module.
    State = ModelCompBaseState::LoadEnd;
    module->LoadEnd();
}

void LuaServiceModuleMessageComp::ReceiveMessage(std::shared_ptr<IMessage> Msg) {
    // A routine is started only when Push returns true.
    if (!ReceiveMessageQueue->Push(std::move(Msg))) return;
    std::weak_ptr<ModelCompBase<>> weak = weak_from_this();
    // This runs on the socket thread, so starting the routine is left to the timer. The component
    // may be gone by then: the cast of an empty pointer stays empty and the test below stops.
    ZeroDelayTimer([weak] {
        auto self = std::static_pointer_cast<LuaServiceModuleMessageComp>(weak.lock());
        if (self && self->MyModule) self->MyModule->StartCoroutine(self->DealMesageCoroutine());
    });
}

engine::Routine LuaServiceModuleMessageComp::DealMesageCoroutine() {
    std::weak_ptr<ModelCompBase<>> weak = weak_from_this();
    // The routine is given the shared queue, not the component, so it does not depend on the
    // component's life. Messages taken after the component has gone are dropped by the handler.
    return ReceivedMessageQueue::DealRoutine(
        ReceiveMessageQueue, [weak](const std::shared_ptr<IMessage>& msg) {
            auto self = std::static_pointer_cast<LuaServiceModuleMessageComp>(weak.lock());
            if (self && self->MyModule) self->MyModule->DealMessage(msg);
        });
}

} // namespace ormek
