#pragma once
// DefMessage framing: a 7-byte head followed by the payload, integers little-endian.
//
//   offset 0  u16 mainId
//          2  u16 subId
//          4  u8  checkId     the sender writes DK_CHECK_NEW (0x24)
//          5  u16 mmsglength  whole packet length, head included (at an odd offset)
//          7  payload         mmsglength - 7 bytes
#include <cstdint>
#include <span>
#include <vector>

#include "ormek/Modules/ServiceModule/IMessage.h"

namespace ormek {

// The head as it lies on the wire: packed, no gaps between the fields.
#pragma pack(push, 1)
struct Head {
    uint16_t mainId = 0;
    uint16_t subId = 0;
    uint8_t checkId = 0;
    uint16_t mmsglength = 0;
};
#pragma pack(pop)
static_assert(sizeof(Head) == 7, "the DefMessage head is 7 bytes on the wire");

class DefMessage : public IMessage {
public:
    static constexpr int headsize = sizeof(Head);
    static constexpr uint8_t DK_CHECK_NEW = 0x24;
    // The largest payload a 16-bit packet length can carry.
    static constexpr int maxPayload = 0xFFFF - headsize;

    Head head;
    std::vector<uint8_t> msg;

    uint16_t GetMainId() const override { return head.mainId; }
    uint16_t GetSubId() const override { return head.subId; }
    const std::vector<uint8_t>& GetMsg() const override { return msg; }

    void WriteMessage(uint16_t _mainId, uint16_t _subId, std::vector<uint8_t> _msg) override;
    // Throws std::runtime_error "消息头协议异常 校验字段错误 checkId:<HEX>" when the check byte
    // lacks a bit of DK_CHECK_NEW (LENGTH is then -1). A length field below the head size is
    // unusable: the result is false with LENGTH set to that field, so the caller can tell it
    // from an incomplete packet (LENGTH greater than the bytes at hand).
    bool ReadBuffer(std::span<const uint8_t> buffer, int& length) override;
    // Throws std::invalid_argument when the payload is longer than maxPayload: its length does
    // not fit the 16-bit field, so no packet can be built.
    std::vector<uint8_t> ToBytes() const override;

    // The head's wire bytes and back (BYTES must hold at least headsize bytes).
    static void WriteHead(const Head& head, uint8_t* bytes);
    static Head ReadHead(const uint8_t* bytes);
};

} // namespace ormek
