#pragma once
// VornMessage framing: an 8-byte head and the payload, integers little-endian, every byte from
// offset 4 on substituted through a fixed table and sealed by a check code (docs/vorn-message.md).
//
//   offset 0  u8  cbDataKind   the sender writes DK_MAPPED_NEW (0x08): bytes from 4 on are mapped
//          1  u8  cbCheckCode  (0 - sum of the plain bytes from offset 4) mod 256
//          2  u16 wPacketSize  whole packet length, head included
//          4  u16 main_id      (mapped)
//          6  u16 sub_id       (mapped)
//          8  payload          wPacketSize - 8 bytes (mapped)
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "ormek/Modules/ServiceModule/IMessage.h"

namespace ormek {

struct TCP_Info {
    uint8_t cbDataKind = 0;
    uint8_t cbCheckCode = 0;
    uint16_t wPacketSize = 0;
};

struct TCP_Command {
    uint16_t main_id = 0;
    uint16_t sub_id = 0;
};

struct VornHead {
    TCP_Info TCPInfo;
    TCP_Command CommandInfo;
};

class VornMessage : public IMessage {
public:
    static constexpr int headsize = 8;
    static constexpr uint8_t DK_MAPPED_NEW = 0x08;
    static constexpr int maxPayload = 0xFFFF - headsize;
    // The protocol's substitution tables: ENCODE maps a plain byte to the byte sent, DECODE back.
    // Made once on first use and checked to be inverse permutations of each other.
    static const std::array<uint8_t, 256>& ENCODE_MAP_NEW();
    static const std::array<uint8_t, 256>& DECODE_MAP_NEW();

    VornHead head;
    std::vector<uint8_t> msg;

    uint16_t GetMainId() const override { return head.CommandInfo.main_id; }
    uint16_t GetSubId() const override { return head.CommandInfo.sub_id; }
    const std::vector<uint8_t>& GetMsg() const override { return msg; }

    void WriteMessage(uint16_t _mainId, uint16_t _subId, std::vector<uint8_t> _msg) override;
    // Logs "数据隐射错误" for a packet whose check code fails: false, with LENGTH covering the
    // packet so the stream goes on with the next one. A size field below the head size gives
    // false with LENGTH set to it: no packet can be that short, the stream is unusable.
    bool ReadBuffer(std::span<const uint8_t> buffer, int& length) override;
    // Throws std::invalid_argument for a payload over maxPayload (its size does not fit).
    std::vector<uint8_t> ToBytes() const override;

    // Substitutes and seals a packet of WDATASIZE bytes in place.
    static bool mappedBuffer(uint8_t* buffer, uint16_t wDataSize);
    // Restores a received packet in place; false when its check code fails.
    static bool unMappedBuffer(uint8_t* buffer, uint16_t size);
};

} // namespace ormek
