#pragma once
// A framed socket message: ids and payload, written for sending or read from received bytes.
#include <cstdint>
#include <span>
#include <vector>

namespace ormek {

class IMessage {
public:
    virtual ~IMessage() = default;

    virtual uint16_t GetMainId() const = 0;
    virtual uint16_t GetSubId() const = 0;
    virtual const std::vector<uint8_t>& GetMsg() const = 0;
    // Fills the message for sending.
    virtual void WriteMessage(uint16_t _mainId, uint16_t _subId, std::vector<uint8_t> _msg) = 0;
    // Reads one message from the start of BUFFER. True when a whole message was read; LENGTH
    // is then its packet length. False when more bytes are needed (LENGTH tells how many the
    // packet needs in all) or when the packet is unusable (see the framing's rules).
    virtual bool ReadBuffer(std::span<const uint8_t> buffer, int& length) = 0;
    // The complete packet for sending.
    virtual std::vector<uint8_t> ToBytes() const = 0;
};

} // namespace ormek
