// LuaServiceModule for scripts: the connection, sending, the framing choices.
#include "ormek/Modules/LuaServiceModule/LuaBind_LuaServiceModule.h"
#include "ormek/Modules/LuaManagerModule/LuaBinder.h"
#include "ormek/Modules/LuaServiceModule/LuaServiceModule.h"
#include "ormek/Modules/LuaServiceModule/VornMessage.h"
#include "sdk/lua/LuaBind.h"

namespace ormek {

namespace {

void BindLuaServiceModule(lua::State* L) {
    lua::Namespace(L, "ormek.MessageType").Constant("DefMessage", 0).Constant("VornMessage", 1);
    lua::Namespace(L, "ormek.ProtoType").Constant("ProtoBuff", 0).Constant("Json", 1);
    lua::Class<LuaServiceModule>(L, "ormek.LuaServiceModule")
        .Base<LuaModelControlBase<>>()
        .Static("Instance", [] { return LuaServiceModule::InstanceOrNull(); })
        .Property(
            "msgType", [](LuaServiceModule& m) { return int(m.msgType); },
            [](LuaServiceModule& m, int v) { m.msgType = MessageType(v); })
        .Property(
            "protoType", [](LuaServiceModule& m) { return int(m.protoType); },
            [](LuaServiceModule& m, int v) { m.protoType = ProtoType(v); })
        .Getter("ip", [](LuaServiceModule& m) { return m.ip; })
        .Getter("prot", [](LuaServiceModule& m) { return m.prot; })
        .Method("Connect", &LuaServiceModule::Connect)
        .Method("Disconnect", &LuaServiceModule::Disconnect)
        .Method("IsConnect", &LuaServiceModule::IsConnect)
        // A Lua string is bytes: text and binary payloads go out as they are.
        .Method("SendMessage",
                [](LuaServiceModule& m, uint16_t mainId, uint16_t subId, std::string payload) {
                    m.SendMessage(mainId, subId, std::string_view(payload));
                });
    // The framing itself, for scripts that build or check packets.
    lua::Namespace(L, "ormek.VornMessage")
        .Function("Pack",
                  [](uint16_t mainId, uint16_t subId, std::string payload) {
                      VornMessage m;
                      m.WriteMessage(mainId, subId,
                                     std::vector<uint8_t>(payload.begin(), payload.end()));
                      auto bytes = m.ToBytes();
                      return std::string(bytes.begin(), bytes.end());
                  })
        // main id, sub id, payload and the packet length; nil, nil, nil and the length when
        // no message was read (incomplete or refused).
        .Function("Unpack", [](std::string packet) {
            VornMessage m;
            int length = 0;
            std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(packet.data()),
                                           packet.size());
            using Out =
                std::tuple<std::optional<int>, std::optional<int>, std::optional<std::string>, int>;
            if (!m.ReadBuffer(bytes, length))
                return Out{std::nullopt, std::nullopt, std::nullopt, length};
            return Out{m.GetMainId(), m.GetSubId(), std::string(m.msg.begin(), m.msg.end()),
                       length};
        });
}

} // namespace

void AddLuaServiceModuleLuaBindings() {
    LuaBinder::Add(3, BindLuaServiceModule);
}

} // namespace ormek
