/*
 * Turns a message into a packet and a packet back into a message. Sending goes through
 * WriteMessage, which fills the head, and then ToBytes, which checks it and lays head and payload
 * end to end. ReadBuffer goes the other way and stores the head first, so a read that fails later
 * leaves a new head beside the old payload.
 */
#include "ormek/Modules/ServiceModule/DefMessage.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "ormek/data/DataChangeTools.h"

namespace ormek {

// The head travels as its packed layout, byte for byte (little-endian).
void DefMessage::WriteHead(const Head& h, uint8_t* bytes) {
    const auto layout = DataChangeTools::StructToBytes(h);
    std::copy(layout.begin(), layout.end(), bytes);
}

Head DefMessage::ReadHead(const uint8_t* bytes) {
    return DataChangeTools::ByteaToStruct<Head>({bytes, size_t(headsize)});
}

void DefMessage::WriteMessage(uint16_t _mainId, uint16_t _subId, std::vector<uint8_t> _msg) {
    head.mainId = _mainId;
    head.subId = _subId;
    head.checkId = DK_CHECK_NEW;
    // Kept to 16 bits like the field; ToBytes refuses a payload that wrapped around.
    head.mmsglength = uint16_t(_msg.size() + headsize);
    // Moved last, because the length above is taken from _msg while it still has its bytes.
    msg = std::move(_msg);
}

std::vector<uint8_t> DefMessage::ToBytes() const {
    // A payload of 65530 bytes makes a 65537-byte packet, which wraps to 1 in the length field.
    // The second test also catches a head or msg that was changed directly after WriteMessage.
    if (msg.size() > size_t(maxPayload) || head.mmsglength != msg.size() + headsize) {
        throw std::invalid_argument("DefMessage payload of " + std::to_string(msg.size()) +
                                    " bytes does not fit a packet of " +
                                    std::to_string(head.mmsglength) + " bytes");
    }
    std::vector<uint8_t> bytes(head.mmsglength);
    WriteHead(head, bytes.data());
    std::copy(msg.begin(), msg.end(), bytes.begin() + headsize);
    return bytes;
}

bool DefMessage::ReadBuffer(std::span<const uint8_t> buffer, int& length) {
    if (buffer.size() < size_t(headsize)) {
        length = headsize; // at least a head is needed
        return false;
    }
    head = ReadHead(buffer.data());
    // Extra bits are accepted: 0x24 and 0x34 pass, 0x20 does not.
    if ((head.checkId & DK_CHECK_NEW) != DK_CHECK_NEW) {
        length = -1;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", unsigned(head.checkId));
        throw std::runtime_error(std::string("消息头协议异常 校验字段错误 checkId:") + hex);
    }
    length = head.mmsglength;
    if (head.mmsglength < headsize) return false; // shorter than its own head: unusable
    // With 10 bytes of a 27-byte packet the result is false and length is 27.
    if (buffer.size() < head.mmsglength) return false;
    msg.assign(buffer.begin() + headsize, buffer.begin() + head.mmsglength);
    return true;
}

} // namespace ormek
