/*
 * Packs and reads packets made of a head, two ids and a payload, with a substitution table and a
 * checksum over everything after the first four bytes. WriteMessage followed by ToBytes produces a
 * packet; ReadBuffer checks one and fills the same fields. The tables are built once on first use
 * and shared by all messages.
 */
#include "ormek/Modules/LuaServiceModule/VornMessage.h"

#include <stdexcept>
#include <string>

#include "engine/core/Debug.h"

namespace ormek {

namespace {

struct Tables {
    std::array<uint8_t, 256> encode{};
    std::array<uint8_t, 256> decode{};
};

// The permutation of the protocol (docs/vorn-message.md): an odd multiplier and an offset make
// a bijection of the bytes, the rotation and the final xor stir the bits.
uint8_t EncodeByte(unsigned b) {
    // Byte 0 gives 0x3D, rotated left by three bits 0xE9, and after the xor 0xB3. The casts keep
    // each step within eight bits.
    auto v = uint8_t(b * 0xA7u + 0x3Du);
    v = uint8_t((v << 3) | (v >> 5));
    return uint8_t(v ^ 0x5Au);
}

Tables MakeTables() {
    Tables t;
    std::array<bool, 256> seen{};
    for (unsigned b = 0; b < 256; ++b) {
        uint8_t e = EncodeByte(b);
        // Two bytes with the same code could not be told apart when decoding, so a changed formula
        // fails here at first use.
        if (seen[e]) throw std::logic_error("VornMessage encode table is not a permutation");
        seen[e] = true;
        t.encode[b] = e;
        t.decode[e] = uint8_t(b);
    }
    for (unsigned b = 0; b < 256; ++b)
        if (t.decode[t.encode[b]] != b || t.encode[t.decode[b]] != b)
            throw std::logic_error("VornMessage tables are not inverse to each other");
    return t;
}

const Tables& TheTables() {
    // Initialisation of a local static is thread-safe, which matters because sending and receiving
    // may first need the tables on different threads.
    static const Tables tables = MakeTables();
    return tables;
}

} // namespace

const std::array<uint8_t, 256>& VornMessage::ENCODE_MAP_NEW() {
    return TheTables().encode;
}
const std::array<uint8_t, 256>& VornMessage::DECODE_MAP_NEW() {
    return TheTables().decode;
}

void VornMessage::WriteMessage(uint16_t _mainId, uint16_t _subId, std::vector<uint8_t> _msg) {
    head = VornHead{};
    head.CommandInfo.main_id = _mainId;
    head.CommandInfo.sub_id = _subId;
    // The length limit is checked in ToBytes, so this size is meaningful only for a payload that
    // fits.
    head.TCPInfo.wPacketSize = uint16_t(_msg.size() + headsize);
    msg = std::move(_msg);
}

std::vector<uint8_t> VornMessage::ToBytes() const {
    // Must precede the cast below, which would wrap: a total of 65536 would become 0.
    if (msg.size() > size_t(maxPayload)) {
        throw std::invalid_argument("VornMessage payload of " + std::to_string(msg.size()) +
                                    " bytes does not fit a packet (at most " +
                                    std::to_string(maxPayload) + ")");
    }
    const auto size = uint16_t(msg.size() + headsize);
    std::vector<uint8_t> bytes(size);
    bytes[4] = uint8_t(head.CommandInfo.main_id);
    bytes[5] = uint8_t(head.CommandInfo.main_id >> 8);
    bytes[6] = uint8_t(head.CommandInfo.sub_id);
    bytes[7] = uint8_t(head.CommandInfo.sub_id >> 8);
    std::copy(msg.begin(), msg.end(), bytes.begin() + headsize);
    // Comes last, since the checksum needs the ids and payload in place. It changes only the new
    // buffer, so msg stays plain and ToBytes can be called again.
    mappedBuffer(bytes.data(), size);
    return bytes;
}

bool VornMessage::mappedBuffer(uint8_t* buffer, uint16_t wDataSize) {
    const auto& encode = ENCODE_MAP_NEW();
    uint8_t sum = 0;
    for (size_t i = 4; i < wDataSize; ++i) {
        // Sums the plain byte before replacing it; the receiver sums after decoding.
        sum = uint8_t(sum + buffer[i]);
        buffer[i] = encode[buffer[i]];
    }
    buffer[0] = DK_MAPPED_NEW;
    // Makes the total zero modulo 256. Ids 1 and 2 with the payload byte 3 sum to 6, so this is
    // 250, and 250 + 6 wraps to 0.
    buffer[1] = uint8_t(0 - sum);
    buffer[2] = uint8_t(wDataSize);
    buffer[3] = uint8_t(wDataSize >> 8);
    return true;
}

bool VornMessage::unMappedBuffer(uint8_t* buffer, uint16_t size) {
    // Without the flag bit the bytes are taken as they stand, with no decoding and no checksum
    // test.
    if ((buffer[0] & DK_MAPPED_NEW) == 0) return true; // plain
    const auto& decode = DECODE_MAP_NEW();
    uint8_t sum = buffer[1];
    for (size_t i = 4; i < size; ++i) {
        buffer[i] = decode[buffer[i]];
        sum = uint8_t(sum + buffer[i]);
    }
    return sum == 0;
}

bool VornMessage::ReadBuffer(std::span<const uint8_t> buffer, int& length) {
    if (buffer.size() < size_t(headsize)) {
        length = headsize; // at least a head is needed
        return false;
    }
    const uint16_t size = uint16_t(buffer[2] | (buffer[3] << 8));
    // The size bytes are never encoded, so they can be read first: 0x2C and 0x01 give 300. On
    // false, a length beyond the buffer means more data is needed, one below headsize means an
    // unusable packet, and any other a failed checksum.
    length = size;
    if (size < headsize) return false; // shorter than its own head: unusable
    if (buffer.size() < size) return false;
    // Decoding works in place and the input is read-only. The fields are filled only after the
    // check, so a refused packet leaves them unchanged.
    std::vector<uint8_t> copy(buffer.begin(), buffer.begin() + size);
    if (!unMappedBuffer(copy.data(), size)) {
        engine::Debug::LogError("数据隐射错误");
        return false;
    }
    head.TCPInfo.cbDataKind = copy[0];
    head.TCPInfo.cbCheckCode = copy[1];
    head.TCPInfo.wPacketSize = size;
    head.CommandInfo.main_id = uint16_t(copy[4] | (copy[5] << 8));
    head.CommandInfo.sub_id = uint16_t(copy[6] | (copy[7] << 8));
    msg.assign(copy.begin() + headsize, copy.end());
    return true;
}

} // namespace ormek
