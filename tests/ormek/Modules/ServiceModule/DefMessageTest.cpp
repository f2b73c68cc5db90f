/*
 * Checks the packet format of DefMessage in both directions, from fields to bytes and back. A
 * packet is a head of seven bytes, holding main id, sub id, check byte and total length, followed
 * by the payload. ReadBuffer has three outcomes: true for a whole packet, false with a length when
 * the bytes do not make one, and an exception with length -1 for a wrong check byte. HexDump makes
 * the expected bytes readable and has its own test at the end.
 */
#include "ormek/Modules/ServiceModule/DefMessage.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "ormek/Modules/ServiceModule/HexDump.h"

namespace ormek {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(DefMessage, FramesTextWithIdsAsNineBytes) {
    DefMessage m;
    m.WriteMessage(1, 2, Bytes("ab"));
    // The length field counts the head too: 7 + 2 payload bytes = 9, written as 09-00.
    EXPECT_EQ(HexDump(m.ToBytes()), "01-00-02-00-24-09-00-61-62");
    EXPECT_EQ(m.GetMainId(), 1);
    EXPECT_EQ(m.GetSubId(), 2);
    EXPECT_EQ(m.GetMsg(), Bytes("ab"));
}

TEST(DefMessage, HeadIsSevenPackedLittleEndianBytes) {
    EXPECT_EQ(DefMessage::headsize, 7);
    DefMessage m;
    // The two digits pairs of each id differ, so a swapped byte order would show: 0x1234 has to
    // appear as 34-12.
    m.WriteMessage(0x1234, 0xABCD, std::vector<uint8_t>(300, 0x5A));
    const auto bytes = m.ToBytes();
    ASSERT_EQ(bytes.size(), 307u);
    // The length sits at the odd offset 5: 307 = 0x0133.
    EXPECT_EQ(HexDump({bytes.data(), 7}), "34-12-CD-AB-24-33-01");
    EXPECT_EQ(bytes[7], 0x5A);
    EXPECT_EQ(bytes.back(), 0x5A);
}

TEST(DefMessage, PayloadLimits) {
    DefMessage empty;
    empty.WriteMessage(3, 4, {});
    EXPECT_EQ(HexDump(empty.ToBytes()), "03-00-04-00-24-07-00");

    DefMessage largest;
    // 65528 + 7 = 65535, the largest value that the 16-bit length can hold.
    largest.WriteMessage(1, 1, std::vector<uint8_t>(65528, 1));
    EXPECT_EQ(largest.ToBytes().size(), 65535u);

    // One byte more wraps the 16-bit length: no packet can be built.
    DefMessage tooLong;
    // 65529 + 7 = 65536, which is 0 in 16 bits. ToBytes throws instead of sending a packet with a
    // false length.
    tooLong.WriteMessage(1, 1, std::vector<uint8_t>(65529, 1));
    EXPECT_EQ(uint16_t(tooLong.head.mmsglength), 0); // a copy: the packed field is unaligned
    EXPECT_THROW(tooLong.ToBytes(), std::invalid_argument);
}

TEST(DefMessage, ReadsWhatItWrote) {
    DefMessage sent;
    sent.WriteMessage(65535, 7, Bytes("hello"));
    auto bytes = sent.ToBytes();
    bytes.push_back(0xEE); // the start of the next packet is not part of this one

    DefMessage got;
    int length = 0;
    ASSERT_TRUE(got.ReadBuffer(bytes, length));
    // 7 + 5 = 12, although the buffer holds 13 bytes. A caller can step over this packet by that
    // length and find the next one.
    EXPECT_EQ(length, 12);
    EXPECT_EQ(got.GetMainId(), 65535);
    EXPECT_EQ(got.GetSubId(), 7);
    EXPECT_EQ(got.GetMsg(), Bytes("hello"));
}

TEST(DefMessage, ReadBufferIncompleteOrUnusable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // While the head is incomplete this is 7, the bytes needed to go on; afterwards it is the
        // length that the head states. A value below 7 can never become a packet, however much
        // more arrives.
        int length;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 7},
        {"inside the head", {1, 0, 2, 0, 0x24, 9}, 7},
        {"head only", {1, 0, 2, 0, 0x24, 9, 0}, 9},
        {"inside the body", {1, 0, 2, 0, 0x24, 9, 0, 0x61}, 9},
        {"length 0", {1, 0, 2, 0, 0x24, 0, 0, 0x61, 0x62}, 0},
        {"length shorter than a head", {1, 0, 2, 0, 0x24, 3, 0, 0x61, 0x62}, 3},
    };
    for (const auto& c : cases) {
        DefMessage m;
        // A value that no case expects, so it shows that ReadBuffer sets the length even when it
        // returns false.
        int length = 1234;
        EXPECT_FALSE(m.ReadBuffer(c.bytes, length)) << c.name;
        EXPECT_EQ(length, c.length) << c.name;
        EXPECT_TRUE(m.GetMsg().empty()) << c.name;
    }
}

// Further bits do not matter: 0xA4 contains both required bits and passes, while 0xDB has every
// bit except those two and is refused.
TEST(DefMessage, CheckByteNeedsBothBitsOf0x24) {
    struct Case {
        uint8_t check;
        const char* error; // null when accepted
    };
    const std::vector<Case> cases = {
        {0x24, nullptr},
        {0xFF, nullptr},
        {0xA4, nullptr},
        {0x04, "消息头协议异常 校验字段错误 checkId:4"},
        {0x20, "消息头协议异常 校验字段错误 checkId:20"},
        {0x00, "消息头协议异常 校验字段错误 checkId:0"},
        {0xDB, "消息头协议异常 校验字段错误 checkId:DB"},
    };
    for (const auto& c : cases) {
        // A length of 7 is a whole packet without payload, so the check byte alone decides the
        // result.
        const std::vector<uint8_t> bytes{1, 0, 2, 0, c.check, 7, 0};
        DefMessage m;
        int length = 0;
        if (!c.error) {
            EXPECT_TRUE(m.ReadBuffer(bytes, length)) << int(c.check);
            continue;
        }
        try {
            m.ReadBuffer(bytes, length);
            ADD_FAILURE() << "accepted check byte " << int(c.check);
        } catch (const std::runtime_error& e) {
            // The byte appears in the message as hexadecimal without a leading zero: 4 for 0x04,
            // 20 for 0x20.
            EXPECT_STREQ(e.what(), c.error);
            EXPECT_EQ(length, -1);
        }
    }
}

TEST(HexDump, TwoUpperCaseDigitsPerByteJoinedByHyphens) {
    EXPECT_EQ(HexDump({}), "");
    // A value below 0x10 shows that the leading zero is kept, and a single byte that no hyphen is
    // added.
    const std::vector<uint8_t> one{0x0A};
    EXPECT_EQ(HexDump(one), "0A");
    const std::vector<uint8_t> some{0x00, 0xAB, 0xFF, 0x24};
    EXPECT_EQ(HexDump(some), "00-AB-FF-24");
}

} // namespace
} // namespace ormek
