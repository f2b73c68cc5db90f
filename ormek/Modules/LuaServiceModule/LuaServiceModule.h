#pragma once
// A script-driven module with one TCP connection to a game server: it frames messages as
// VornMessage or DefMessage (msgType) and hands connect and disconnect notices and received
// messages to three functions of its Lua table (LuaServiceModule.ScoketConnectNote,
// .ScoketDisconnectNote, .DealMessage), always on the main loop. Its table must define
// .LoadEnd returning true, as every script module's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "ormek/Modules/LuaManagerModule/LuaModelControlBase.h"
#include "ormek/Modules/ServiceModule/IMessage.h"
#include "ormek/Modules/ServiceModule/MessageType.h"
#include "ormek/Modules/ServiceModule/ProtoType.h"

namespace ormek {

class LuaServiceModuleTcpComp;
class LuaServiceModuleMessageComp;

class LuaServiceModule : public LuaModelControlBase<LuaServiceModule> {
public:
    std::string ip;
    int32_t prot = 0;
    MessageType msgType = MessageType::DefMessage;
    ProtoType protoType = ProtoType::ProtoBuff;

    lua::LuaFunction ScoketDisconnectNote;
    lua::LuaFunction ScoketConnectNote;
    lua::LuaFunction LuaDealMessage;

    LuaServiceModule();
    ~LuaServiceModule() override;

    using LuaModelControlBase<LuaServiceModule>::Load;
    // Looks the three notice functions up, adds the timer, routine, message and TCP
    // components, then loads as every script module does.
    void Load(const Args& _Agr) override;
    void Close() override;
    void ReleaseLua() override;

    void Connect(const std::string& Addr, int32_t Prot);
    void Disconnect();
    // Frames and sends BUFFER. Throws std::invalid_argument when the payload is too long for a
    // packet of the framing: nothing is sent.
    void SendMessage(uint16_t mainId, uint16_t subId, const std::vector<uint8_t>& buffer);
    // Text goes out as its UTF-8 bytes.
    void SendMessage(uint16_t mainId, uint16_t subId, std::string_view _buffer);

    int32_t RecvMessage(std::span<const uint8_t> buffer);
    void DealMessage(const std::shared_ptr<IMessage>& msg);
    void NoteSocketConnect();
    void NoteSocketDisconnect();

    bool IsConnect() const;
    void StopSockets();
    // Any thread: the queue of received messages, null once the module has closed.
    std::shared_ptr<LuaServiceModuleMessageComp> GetMessageComp() const;

private:
    std::shared_ptr<LuaServiceModuleTcpComp> TcpComp;
    mutable std::mutex messageCompMutex_;
    std::shared_ptr<LuaServiceModuleMessageComp> MessageComp;
    // Read on the socket thread: whether the notice functions were found at load.
    std::atomic<bool> hasConnectNote_{false}, hasDisconnectNote_{false};
    std::atomic<int> frameType_{0};
};

// Registers the module for start by name ("ormek.LuaServiceModule") with a factory that also
// runs the script's constructor; ormek::RegisterFrameworkTypes calls it.
void RegisterLuaServiceModule();

} // namespace ormek
