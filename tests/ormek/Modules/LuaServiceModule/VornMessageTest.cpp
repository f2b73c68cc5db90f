/*
 * Checks the packet format on byte vectors alone, without sockets or Lua. Pack builds a packet
 * through WriteMessage and ToBytes, and ReadBuffer takes it apart again, reporting both success
 * and a length. The cases pin the byte mapping, the check code, the size limits and what the
 * length means when a read fails.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/testing/TestEngine.h"
#include "ormek/Modules/LuaServiceModule/VornMessage.h"

using ormek::VornMessage;

namespace {

// Exceptions pass through to the caller, which the size limit test relies on.
std::vector<uint8_t> Pack(uint16_t mainId, uint16_t subId, std::vector<uint8_t> payload) {
    VornMessage m;
    m.WriteMessage(mainId, subId, std::move(payload));
    return m.ToBytes();
}

} // namespace

TEST(VornMessage, TablesAreInversePermutations) {
    const auto& e = VornMessage::ENCODE_MAP_NEW();
    const auto& d = VornMessage::DECODE_MAP_NEW();
    // With 256 inputs and 256 slots, a count of one in every slot means that no value is repeated
    // or left out.
    std::array<int, 256> hits{};
    for (int b = 0; b < 256; ++b) {
        ++hits[e[b]];
        // This would still hold if the two tables were exchanged; the fixed entries below tell
        // them apart.
        EXPECT_EQ(d[e[b]], b);
    }
    for (int h : hits)
        EXPECT_EQ(h, 1);
    // The documented table starts so (docs/vorn-message.md).
    EXPECT_EQ(e[0x00], 0xB3);
    EXPECT_EQ(e[0x01], 0x7D);
}

TEST(VornMessage, EmptyPayloadPacketIsEightSealedBytes) {
    auto bytes = Pack(1, 2, {});
    const auto& e = VornMessage::ENCODE_MAP_NEW();
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 0x08);
    EXPECT_EQ(bytes[1], 0xFD); // (0 - (1 + 2)) mod 256
    EXPECT_EQ(bytes[2], 0x08);
    EXPECT_EQ(bytes[3], 0x00);
    // The ids are mapped while the size before them stays plain, so a reader can find the packet's
    // end first. The check code above is taken from the unmapped values 1 and 2.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.end())),
              (std::vector<uint8_t>{e[1], e[0], e[2], e[0]}));
}

TEST(VornMessage, RoundTripsAndReportsItsLength) {
    // 300 + 8 = 308 is 0x0134, so both bytes of the size field are in use. Steps of 7 run through
    // all 256 byte values.
    std::vector<uint8_t> payload(300);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = uint8_t(i * 7);
    auto bytes = Pack(0xBEEF, 0x1234, payload);
    bytes.push_back(0x99); // the start of the next packet
    VornMessage m;
    int length = 0;
    ASSERT_TRUE(m.ReadBuffer(bytes, length));
    EXPECT_EQ(length, 308);
    EXPECT_EQ(m.GetMainId(), 0xBEEF);
    EXPECT_EQ(m.GetSubId(), 0x1234);
    EXPECT_EQ(m.msg, payload);
}

// On failure the length still guides the caller: 8 while the head is incomplete, the full packet
// size while the body is incomplete or when the check fails, and the bare size field when it is
// below the head.
TEST(VornMessage, ReadOutcomes) {
    engine::LogCapture log;
    auto good = Pack(3, 4, {'h', 'i'});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
        int length;
        bool checkError;
    };
    auto badCheck = good;
    badCheck[1] ^= 0x01;
    // The first byte is 0 instead of 0x08, so the ids and text are read as they stand, and the
    // zero check byte raises no error.
    std::vector<uint8_t> plain{0x00, 0x00, 0x0A, 0x00, 5, 0, 6, 0, 'o', 'k'};
    std::vector<Case> cases{
        {"short head", {0x08, 0x00, 0x10}, false, 8, false},
        {"incomplete body", {good.begin(), good.end() - 1}, false, 10, false},
        {"whole", good, true, 10, false},
        {"bad check code", badCheck, false, 10, true},
        {"plain without the mapped bit", plain, true, 10, false},
        {"size below the head", {0x08, 0x00, 0x04, 0x00, 1, 2, 3, 4, 5}, false, 4, false},
    };
    for (const auto& c : cases) {
        // Otherwise the error logged for the bad check code would count against the cases after
        // it.
        log.Clear();
        VornMessage m;
        int length = 0;
        EXPECT_EQ(m.ReadBuffer(c.bytes, length), c.read) << c.what;
        EXPECT_EQ(length, c.length) << c.what;
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "数据隐射错误"), c.checkError) << c.what;
    }
    VornMessage m;
    int length = 0;
    ASSERT_TRUE(m.ReadBuffer(plain, length));
    EXPECT_EQ(m.GetMainId(), 5);
    EXPECT_EQ(std::string(m.msg.begin(), m.msg.end()), "ok");
}

TEST(VornMessage, PayloadTooLongForTheSizeFieldIsRefused) {
    // The size field counts the head too, so the largest payload is 65535 - 8 = 65527 bytes.
    EXPECT_EQ(Pack(1, 1, std::vector<uint8_t>(VornMessage::maxPayload)).size(), 65535u);
    EXPECT_THROW(Pack(1, 1, std::vector<uint8_t>(VornMessage::maxPayload + 1)),
                 std::invalid_argument);
}
