/*
 * Joins the sockets, the message framing and the main loop. A send wraps its payload in a
 * DefMessage and hands it to the TCP or UDP component. A received buffer enters at RecvMessage, is
 * parsed and queued through MessageComp, and comes back in DealMessage, which parses JSON if
 * protoType asks for it and calls OnDealMessage. Load must come before Connect, and InitUdp before
 * SendMesageUdp; otherwise the call logs an error and connects or sends nothing.
 */
#include "ormek/Modules/ServiceModule/ServiceModule.h"

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_TimerComp.h"
#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/ServiceModuleMessageComp.h"
#include "ormek/Modules/ServiceModule/ServiceModuleTcpComp.h"
#include "ormek/Modules/ServiceModule/ServiceModuleUdpComp.h"
#include "ormek/Modules/ServiceModule/SocketException.h"
#include "ormek/Modules/ServiceModule/ZeroDelayTimer.h"

namespace ormek {

namespace {

// Text as ASCII bytes: each character (UTF-8 sequence) outside ASCII, and each byte that is
// not valid UTF-8, becomes one '?'.
std::vector<uint8_t> AsciiBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = uint8_t(text[i]);
        size_t length = 1;
        if (c >= 0x80) {
            const size_t expected = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
            size_t n = 1;
            // Counts the continuation bytes that really follow. E4 B8 AD is complete and becomes
            // one '?'; E4 B8 at the end of the text is cut short, so each of its two bytes becomes
            // a '?'.
            while (n < expected && i + n < text.size() && (uint8_t(text[i + n]) & 0xC0) == 0x80)
                ++n;
            length = n == expected ? expected : 1;
        }
        bytes.push_back(c < 0x80 ? c : uint8_t('?'));
        i += length;
    }
    return bytes;
}

} // namespace

ServiceModule::ServiceModule() = default;

ServiceModule::~ServiceModule() {
    // The socket thread calls into this object; stop it before any member goes.
    StopSockets();
}

void ServiceModule::StopSockets() {
    // The pointers are tested because neither component exists before Load or after Close, and
    // UdpComp exists only once InitUdp has run.
    if (TcpComp) TcpComp->Shutdown();
    if (UdpComp) UdpComp->Shutdown();
}

void ServiceModule::Load(const Args& _Agr) {
    TimerComp = AddComp<Module_TimerComp>({});
    CoroutineComp = AddComp<Module_CoroutineComp>({});
    {
        std::lock_guard lock(messageCompMutex_);
        MessageComp = AddComp<ServiceModuleMessageComp>({});
    }
    // Added after MessageComp, so the first message from TCP already finds its queue.
    TcpComp = AddComp<ServiceModuleTcpComp>({});
    ManagerContorBase::Load(_Agr);
}

void ServiceModule::Close() {
    ManagerContorBase::Close();
    // Let the components go: nothing may reach the closed module from the socket thread.
    {
        std::lock_guard lock(messageCompMutex_);
        // From here on RecvMessage still parses packets and reports their length, but queues
        // nothing.
        MessageComp = nullptr;
    }
    TcpComp = nullptr;
    UdpComp = nullptr;
}

std::shared_ptr<ServiceModuleMessageComp> ServiceModule::GetMessageComp() const {
    std::lock_guard lock(messageCompMutex_);
    // The returned copy shares ownership, so the component stays alive for the caller even if
    // Close clears the member meanwhile.
    return MessageComp;
}

void ServiceModule::Connect(const std::string& Addr, int32_t Prot) {
    ip = Addr;
    prot = Prot;
    // Done before the TCP check, so the UDP destination changes even when no TCP connection can be
    // tried.
    if (UdpComp) UdpComp->SetServer(ip, udpprot);
    if (!TcpComp) {
        engine::Debug::LogError(ModuleName + " Connect before Load");
        return;
    }
    TcpComp->Connect(ip, prot);
}

void ServiceModule::Disconnect() {
    if (!TcpComp) throw SocketException::NotConnectedError();
    TcpComp->Disconnect(false);
}

bool ServiceModule::IsConnect() const {
    return TcpComp && TcpComp->IsConnect();
}

void ServiceModule::SendMessage(uint16_t mainId, uint16_t subId,
                                const std::vector<uint8_t>& buffer) {
    DefMessage msg;
    msg.WriteMessage(mainId, subId, buffer);
    // An oversized payload throws here, before anything is logged or sent.
    const auto bytes = msg.ToBytes();
    engine::Debug::Log("发送消息 TCP ComId =" + std::to_string(mainId) + " MsgId = " +
                       std::to_string(subId) + " MsgLength" + std::to_string(bytes.size()));
    if (TcpComp) {
        TcpComp->SocketSend(bytes, 0, int(bytes.size()));
    } else {
        // With no TCP component, before Load or after Close, a send ends in a disconnect notice
        // rather than an exception.
        NoteSocketDisconnect();
    }
}

void ServiceModule::SendMessage(uint16_t mainId, uint16_t subId, std::string_view _buffer) {
    SendMessage(mainId, subId, AsciiBytes(_buffer));
}

void ServiceModule::InitUdp(int32_t prot) {
    udpprot = prot;
    // A repeated call keeps the existing component and only points it at the current ip and the
    // new port.
    if (UdpComp) {
        engine::Debug::LogWarning("ServiceModule UdpComp 已经初始化过了");
        UdpComp->SetServer(ip, udpprot);
        return;
    }
    UdpComp = AddComp<ServiceModuleUdpComp>({});
}

void ServiceModule::SendMesageUdp(uint16_t mainId, uint16_t subId,
                                  const std::vector<uint8_t>& buffer) {
    if (!UdpComp) {
        engine::Debug::LogError(ModuleName + " SendMesageUdp before InitUdp");
        return;
    }
    DefMessage msg;
    msg.WriteMessage(mainId, subId, buffer);
    UdpComp->SendMsg(msg);
}

int32_t ServiceModule::RecvMessage(std::span<const uint8_t> buffer) {
    // Without this test ReadBuffer would answer 7, and the caller would wait for a head instead of
    // seeing -1.
    if (buffer.empty()) return -1;
    auto msg = std::make_shared<DefMessage>();
    int length = 0;
    if (msg->ReadBuffer(buffer, length)) {
        if (auto comp = GetMessageComp()) comp->ReceiveMessage(msg);
    }
    // Also returned after a failed read: 3 bytes at hand give 7, the size of a head. A bad check
    // byte leaves by exception instead, so this line is not reached.
    return length;
}

bool ServiceModule::PauseReceive(std::function<void()> resume) {
    auto comp = GetMessageComp();
    // Without a message component the answer is false and the connection goes on reading.
    return comp && comp->PauseIfFull(std::move(resume));
}

void ServiceModule::DealMessage(const std::shared_ptr<IMessage>& msg) {
    // Once Close has cleared MessageComp, a message still being handed over is dropped here.
    if (!GetMessageComp() || !msg) return;
    nlohmann::json value;
    const nlohmann::json* parsed = nullptr;
    if (protoType == ProtoType::Json) {
        const auto& payload = msg->GetMsg();
        try {
            value = engine::ParseJsonText<nlohmann::json>(
                std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
            parsed = &value;
        } catch (const engine::JsonTextError& e) {
            // A payload that is not JSON is the sender's fault; later messages still follow.
            engine::Debug::LogException(e.what());
        }
    }
    // parsed points at a local value, so a handler must copy whatever it wants to keep after it
    // returns.
    if (OnDealMessage) OnDealMessage(*msg, parsed);
}

namespace {

// Runs NOTICE of the module on the main loop, unless the module is gone by then.
void PostNotice(const std::weak_ptr<ModelBase>& module,
                std::function<void()> ServiceModule::*notice) {
    ZeroDelayTimer([module, notice] {
        // Holding alive keeps the module in existence until the notice has returned.
        auto alive = module.lock();
        auto* self = static_cast<ServiceModule*>(alive.get());
        // The callback is looked up again when the timer fires: one cleared since then is skipped,
        // one replaced is called in its new form.
        if (self && self->*notice) (self->*notice)();
    });
}

} // namespace

void ServiceModule::NoteSocketConnect() {
    // A callback set after this test misses the notice, even if it is in place before the timer
    // fires.
    if (OnSocketConnect) PostNotice(weak_from_this(), &ServiceModule::OnSocketConnect);
}

void ServiceModule::NoteSocketDisconnect() {
    if (OnSocketDisconnect) PostNotice(weak_from_this(), &ServiceModule::OnSocketDisconnect);
}

} // namespace ormek
