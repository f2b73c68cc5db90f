/*
 * Checks how PacketReceiver cuts a byte stream back into packets, whatever way the stream was
 * split into receives. Packet and Join build the input bytes, and Collector supplies a reader
 * callback that parses one DefMessage and returns its length, from which the receiver decides how
 * far to advance. The tests then look at the outcome, the messages kept, and the two buffers that
 * explain it: Backup for a carried tail and AbnormalData for bytes that could not be used.
 */
#include "ormek/Modules/ServiceModule/PacketReceiver.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/HexDump.h"

namespace ormek {
namespace {

std::vector<uint8_t> Packet(uint16_t mainId, uint16_t subId, const std::string& payload) {
    DefMessage m;
    m.WriteMessage(mainId, subId, {payload.begin(), payload.end()});
    return m.ToBytes();
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Reads DefMessages the way the socket module does and keeps them.
struct Collector {
    std::vector<DefMessage> messages;
    PacketReceiver receiver{DefMessage::headsize};

    PacketReceiver::Outcome Feed(std::span<const uint8_t> bytes) {
        return receiver.Feed(bytes, [this](std::span<const uint8_t> data) {
            // An empty span has no head to read, so the answer is -1, a length the receiver
            // reports as Abnormal.
            if (data.empty()) return -1;
            DefMessage m;
            int length = 0;
            // A message is kept only when ReadBuffer returns true, but the length goes back to the
            // receiver either way. If ReadBuffer leaves length untouched, the 0 returned counts as
            // Abnormal too.
            if (m.ReadBuffer(data, length)) messages.push_back(m);
            return length;
        });
    }
    std::vector<std::string> Payloads() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.emplace_back(m.msg.begin(), m.msg.end());
        return out;
    }
};

using Outcome = PacketReceiver::Outcome;

TEST(PacketReceiver, TwoPacketsInOneReceiveEachKeepTheirPayload) {
    Collector c;
    EXPECT_EQ(c.Feed(Join({Packet(1, 2, "first"), Packet(3, 4, "second!")})), Outcome::Consumed);
    EXPECT_EQ(c.Payloads(), (std::vector<std::string>{"first", "second!"}));
    EXPECT_EQ(c.messages[1].GetMainId(), 3);
    EXPECT_TRUE(c.receiver.Backup().empty());
}

TEST(PacketReceiver, SplitPacketsAreCarriedOverUntilWhole) {
    // With a 7-byte head the packets take 13, 10 and 7 bytes, so they end at offsets 13, 23 and
    // 30. A cut at 9 falls two bytes into the first body, and a cut at 18 five bytes into the
    // second head.
    const auto stream = Join({Packet(1, 1, "abcdef"), Packet(2, 2, "xyz"), Packet(3, 3, "")});
    // Cut points inside the first head, inside a body, between packets and inside the last head.
    struct Case {
        const char* name;
        std::vector<size_t> cuts;
    };
    const std::vector<Case> cases = {
        {"inside a head", {3}},    {"inside a body", {9}},     {"after a head", {7}},
        {"between packets", {13}}, {"packet and a bit", {15}}, {"three receives", {2, 18}},
        {"byte by byte", {}},
    };
    for (const auto& c : cases) {
        Collector col;
        std::vector<size_t> cuts = c.cuts;
        // An empty cut list stands for a cut after each byte, which covers the split positions the
        // other cases leave out.
        if (cuts.empty())
            for (size_t i = 1; i < stream.size(); ++i)
                cuts.push_back(i);
        // The stream end closes the last piece; without it the bytes after the final cut would not
        // be fed.
        cuts.push_back(stream.size());
        size_t from = 0;
        for (size_t cut : cuts) {
            const auto outcome = col.Feed({stream.data() + from, cut - from});
            EXPECT_NE(outcome, Outcome::Abnormal) << c.name;
            from = cut;
        }
        EXPECT_EQ(col.Payloads(), (std::vector<std::string>{"abcdef", "xyz", ""})) << c.name;
        EXPECT_TRUE(col.receiver.Backup().empty()) << c.name;
    }
}

TEST(PacketReceiver, BackupHoldsTheIncompleteTail) {
    Collector c;
    const auto second = Packet(2, 2, "tail");
    // The second packet is 7 + 4 = 11 bytes long, so its first 9 bytes are the head and "ta".
    const auto bytes = Join({Packet(1, 1, "whole"), {second.begin(), second.begin() + 9}});
    EXPECT_EQ(c.Feed(bytes), Outcome::Incomplete);
    EXPECT_EQ(c.Payloads(), std::vector<std::string>{"whole"});
    EXPECT_EQ(HexDump(c.receiver.Backup()), HexDump({second.data(), 9}));

    // A receive that still does not finish it grows the backup.
    EXPECT_EQ(c.Feed({second.data() + 9, 1}), Outcome::Incomplete);
    // The 9 carried bytes and the new one make 10 of 11, still one short.
    EXPECT_EQ(c.receiver.Backup().size(), 10u);
    EXPECT_EQ(c.Feed({second.data() + 10, 1}), Outcome::Consumed);
    EXPECT_EQ(c.Payloads(), (std::vector<std::string>{"whole", "tail"}));
}

TEST(PacketReceiver, UnusableLengthsAreAbnormal) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The length is the little-endian pair at offsets 5 and 6 and counts the head as well, so the
    // smallest usable value is 7, an empty payload.
    const std::vector<Case> cases = {
        {"length 0", {1, 0, 2, 0, 0x24, 0, 0}},
        {"length shorter than a head", {1, 0, 2, 0, 0x24, 3, 0, 0x61, 0x62}},
        {"length 6 after a good packet", Join({Packet(1, 1, "ok"), {1, 0, 2, 0, 0x24, 6, 0}})},
    };
    for (const auto& c : cases) {
        Collector col;
        EXPECT_EQ(col.Feed(c.bytes), Outcome::Abnormal) << c.name;
        EXPECT_TRUE(col.receiver.Backup().empty()) << c.name;
    }
    // The dump shows the bytes that were being parsed, from the bad packet on.
    Collector col;
    col.Feed(Join({Packet(1, 1, "ok"), {1, 0, 2, 0, 0x24, 0, 0}}));
    // The good packet's 9 bytes are absent from the dump, and its message was still delivered
    // before the failure.
    EXPECT_EQ(HexDump(col.receiver.AbnormalData()), "01-00-02-00-24-00-00");
    EXPECT_EQ(col.Payloads(), std::vector<std::string>{"ok"});
}

TEST(PacketReceiver, PeerCloseIsAbnormalAndShowsTheCarriedBytes) {
    Collector c;
    const auto p = Packet(1, 1, "cut");
    EXPECT_EQ(c.Feed({p.data(), 4}), Outcome::Incomplete);
    // An empty receive is how a closed peer is reported. The 4 bytes carried so far move from
    // Backup to AbnormalData.
    EXPECT_EQ(c.Feed({}), Outcome::Abnormal);
    EXPECT_EQ(HexDump(c.receiver.AbnormalData()), "01-00-01-00");
    EXPECT_TRUE(c.receiver.Backup().empty());

    Collector fresh;
    EXPECT_EQ(fresh.Feed({}), Outcome::Abnormal);
    EXPECT_TRUE(fresh.receiver.AbnormalData().empty());
}

TEST(PacketReceiver, ReaderLengthsOutsideAPacketAreAbnormal) {
    const std::vector<uint8_t> bytes(100, 0);
    // The values lie on both sides of the accepted range: 0 and below, and 65537 and above.
    for (int reported : {-1, 0, 65537, 1 << 30}) {
        PacketReceiver r(7);
        EXPECT_EQ(r.Feed(bytes, [&](std::span<const uint8_t>) { return reported; }),
                  Outcome::Abnormal)
            << reported;
    }
    PacketReceiver r(7);
    // 65536 is the largest length accepted. Only 100 bytes are there, so the receiver waits for
    // more instead of failing.
    EXPECT_EQ(r.Feed(bytes, [](std::span<const uint8_t>) { return 65536; }), Outcome::Incomplete);
}

TEST(PacketReceiver, BadCheckByteThrowsFromTheReader) {
    Collector c;
    // The fifth byte is 0x04 where the valid packets carry 0x24; the length of 7 is fine, so only
    // the check byte can cause the throw.
    const std::vector<uint8_t> bytes{1, 0, 2, 0, 0x04, 7, 0};
    EXPECT_THROW(c.Feed(bytes), std::runtime_error);
    // The exception leaves through Feed, so the receiver is reset before it takes a new stream.
    c.receiver.Reset();
    EXPECT_EQ(c.Feed(Packet(1, 1, "after reset")), Outcome::Consumed);
    EXPECT_EQ(c.Payloads(), std::vector<std::string>{"after reset"});
}

} // namespace
} // namespace ormek
