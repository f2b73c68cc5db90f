/*
 * Carries messages between a Lua table and one TCP connection. SendMessage frames a payload and
 * gives it to the TCP component; in the other direction the socket thread enters RecvMessage,
 * which parses a packet and queues it, and a routine later brings it to DealMessage and the
 * script. Load must come before Connect, since it creates the components. The threads share the
 * message component, guarded by a mutex, and two atomic flags that stand in for the Lua
 * references.
 */
#include "ormek/Modules/LuaServiceModule/LuaServiceModule.h"

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "ormek/ModuleRegistry.h"
#include "ormek/Module_CoroutineComp.h"
#include "ormek/Module_TimerComp.h"
#include "ormek/Modules/LuaManagerModule/LuaManagerModule.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModuleMessageComp.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModuleTcpComp.h"
#include "ormek/Modules/LuaServiceModule/VornMessage.h"
#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/SocketException.h"
#include "ormek/Modules/ServiceModule/ZeroDelayTimer.h"
#include "sdk/lua/LuaBind.h"

namespace ormek {

namespace {

std::shared_ptr<IMessage> NewMessage(MessageType type) {
    // Any value other than VornMessage gets the DefMessage framing, including an unknown number
    // set by a script.
    if (type == MessageType::VornMessage) return std::make_shared<VornMessage>();
    return std::make_shared<DefMessage>();
}

} // namespace

// Started by name, the module runs its "Main" and .New once it is owned.
void RegisterLuaServiceModule() {
    ModuleRegistry::Register("ormek.LuaServiceModule", [] {
        auto module = std::make_shared<LuaServiceModule>();
        try {
            // Must wait until the shared_ptr exists, because Construct calls shared_from_this.
            // Load calls it again later, which then does nothing.
            module->Construct();
        } catch (const std::exception&) {
            // Logged by the host; the module starts without its script.
        }
        return std::shared_ptr<ManagerContorBase<>>(module);
    });
}

LuaServiceModule::LuaServiceModule() = default;

LuaServiceModule::~LuaServiceModule() {
    // The client's handlers hold a plain pointer to this module. MessageComp and its mutex are
    // declared after TcpComp and so are destroyed before it; without this call the socket thread
    // could still use them.
    StopSockets();
}

void LuaServiceModule::StopSockets() {
    if (TcpComp) TcpComp->Shutdown();
}

void LuaServiceModule::Load(const Args& _Agr) {
    if (auto* host = LuaManagerModule::InstanceOrNull()) {
        // These lookups precede the base Load, so they rely on "Main" having run already, as it
        // has in the registered factory.
        ScoketConnectNote = host->GetFunction(ModuleName + ".ScoketConnectNote");
        ScoketDisconnectNote = host->GetFunction(ModuleName + ".ScoketDisconnectNote");
        LuaDealMessage = host->GetFunction(ModuleName + ".DealMessage");
    }
    // The socket thread tests these flags instead of the Lua references, which the main loop may
    // reset at the same time.
    hasConnectNote_ = bool(ScoketConnectNote);
    hasDisconnectNote_ = bool(ScoketDisconnectNote);
    TimerComp = ModelBase::AddComp<Module_TimerComp>({});
    CoroutineComp = ModelBase::AddComp<Module_CoroutineComp>({});
    {
        // GetMessageComp may be called from another thread. The mutex is not recursive, so nothing
        // that AddComp triggers here may call GetMessageComp.
        std::lock_guard lock(messageCompMutex_);
        MessageComp = ModelBase::AddComp<LuaServiceModuleMessageComp>({});
    }
    // Added after the message component, so that a queue exists before packets can arrive.
    TcpComp = ModelBase::AddComp<LuaServiceModuleTcpComp>({});
    LuaModelControlBase<LuaServiceModule>::Load(_Agr);
}

void LuaServiceModule::Close() {
    // Runs while both components are still set, so the script's .Close can still use the
    // connection. It also reaches ReleaseLua, so a SendMessage after closing ends in a log entry
    // instead of a script call.
    LuaModelControlBase<LuaServiceModule>::Close();
    {
        std::lock_guard lock(messageCompMutex_);
        MessageComp = nullptr;
    }
    TcpComp = nullptr;
}

void LuaServiceModule::ReleaseLua() {
    // Cleared first, so that no further notices are scheduled. Those already waiting test the
    // reference again when they run.
    hasConnectNote_ = false;
    hasDisconnectNote_ = false;
    ScoketConnectNote.Reset();
    ScoketDisconnectNote.Reset();
    LuaDealMessage.Reset();
    LuaModelControlBase<LuaServiceModule>::ReleaseLua();
}

std::shared_ptr<LuaServiceModuleMessageComp> LuaServiceModule::GetMessageComp() const {
    std::lock_guard lock(messageCompMutex_);
    // The returned copy keeps the component alive for the caller even if Close clears the field
    // right afterwards.
    return MessageComp;
}

void LuaServiceModule::Connect(const std::string& Addr, int32_t Prot) {
    // Stored before the check, so the script can read back the last requested address even when
    // the attempt fails.
    ip = Addr;
    prot = Prot;
    if (!TcpComp) {
        engine::Debug::LogError(ModuleName + " Connect before Load");
        return;
    }
    TcpComp->Connect(ip, prot);
}

void LuaServiceModule::Disconnect() {
    if (!TcpComp) throw SocketException::NotConnectedError();
    TcpComp->Disconnect(false);
}

bool LuaServiceModule::IsConnect() const {
    return TcpComp && TcpComp->IsConnect();
}

void LuaServiceModule::SendMessage(uint16_t mainId, uint16_t subId,
                                   const std::vector<uint8_t>& buffer) {
    auto msg = NewMessage(msgType);
    msg->WriteMessage(mainId, subId, buffer);
    // An oversized payload throws here, before the log entry and the send. The logged length is
    // that of the whole packet, head included.
    const auto bytes = msg->ToBytes();
    engine::Debug::Log("发送消息 TCP ComId =" + std::to_string(mainId) + " MsgId = " +
                       std::to_string(subId) + " MsgLength" + std::to_string(bytes.size()));
    // Having no component is treated like a lost connection: the script hears of it through the
    // disconnect notice.
    if (TcpComp)
        TcpComp->SocketSend(bytes, 0, int(bytes.size()));
    else
        NoteSocketDisconnect();
}

void LuaServiceModule::SendMessage(uint16_t mainId, uint16_t subId, std::string_view _buffer) {
    SendMessage(mainId, subId, std::vector<uint8_t>(_buffer.begin(), _buffer.end()));
}

int32_t LuaServiceModule::RecvMessage(std::span<const uint8_t> buffer) {
    if (buffer.empty()) return -1;
    auto msg = NewMessage(msgType);
    int length = 0;
    // The length goes back to the receiver whether or not a message was read. With VornMessage,
    // 120 bytes of a 300-byte packet return 300 and queue nothing. After Close the message is
    // dropped, but its length is still returned.
    if (msg->ReadBuffer(buffer, length)) {
        if (auto comp = GetMessageComp()) comp->ReceiveMessage(msg);
    }
    return length;
}

void LuaServiceModule::DealMessage(const std::shared_ptr<IMessage>& msg) {
    // Messages still queued when the references are released end here.
    if (!LuaDealMessage || !msg) return;
    const auto& payload = msg->GetMsg();
    std::string text(payload.begin(), payload.end());
    if (protoType == ProtoType::Json) {
        // Parsed as the framework's JSON reader would; the script gets the text either way.
        static_cast<void>(nlohmann::json::parse(text, nullptr, false));
    }
    LuaDealMessage.Call(msg->GetMainId(), msg->GetSubId(), std::string_view(text));
}

void LuaServiceModule::NoteSocketConnect() {
    if (!hasConnectNote_) {
        engine::Debug::LogError("链接成功！ 错误 没有");
        return;
    }
    // Called on the socket thread, so the script call is deferred. The weak pointer does not
    // prolong the module's life while waiting, and the lock holds it during the call.
    std::weak_ptr<ModelBase> weak = weak_from_this();
    ZeroDelayTimer([weak] {
        auto alive = weak.lock();
        auto* self = static_cast<LuaServiceModule*>(alive.get());
        if (self && self->ScoketConnectNote) self->ScoketConnectNote.Call();
    });
}

void LuaServiceModule::NoteSocketDisconnect() {
    if (!hasDisconnectNote_) {
        engine::Debug::LogError("断开链接！ 错误 没有");
        return;
    }
    // SendMessage can also lead here, on the script's own call; the timer keeps the notice from
    // running inside that call.
    std::weak_ptr<ModelBase> weak = weak_from_this();
    ZeroDelayTimer([weak] {
        auto alive = weak.lock();
        auto* self = static_cast<LuaServiceModule*>(alive.get());
        if (self && self->ScoketDisconnectNote) self->ScoketDisconnectNote.Call();
    });
}

} // namespace ormek
