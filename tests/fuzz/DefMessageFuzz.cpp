// libFuzzer target: arbitrary bytes through DefMessage::ReadBuffer and the receive loop's
// packet splitting, cut into receives of fuzzer-chosen sizes. Every outcome is checked against
// a plain reading of the whole stream, so a lost, doubled or misread packet fails as surely as
// a read past a buffer (which the sanitizers catch).
//
// Input: byte 0 picks how many receive sizes follow (1..8), those bytes are the sizes (1..256),
// the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/HexDump.h"
#include "ormek/Modules/ServiceModule/PacketReceiver.h"

using namespace ormek;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Message {
    uint16_t mainId, subId;
    std::vector<uint8_t> payload;
    bool operator==(const Message&) const = default;
};

enum class End { Pending, BadCheck, Abnormal };

// The whole stream read front to back: the packets it holds and how it ends.
End ReadWhole(const uint8_t* data, size_t size, std::vector<Message>& out, size_t& rest) {
    size_t pos = 0;
    for (;;) {
        rest = size - pos;
        if (rest < 7) return End::Pending;
        const Head h = DefMessage::ReadHead(data + pos);
        if ((h.checkId & 0x24) != 0x24) return End::BadCheck;
        if (h.mmsglength < 7) return End::Abnormal;
        if (rest < h.mmsglength) return End::Pending;
        out.push_back({h.mainId, h.subId, {data + pos + 7, data + pos + h.mmsglength}});
        pos += h.mmsglength;
    }
}

void FuzzReadBuffer(const uint8_t* data, size_t size) {
    DefMessage m;
    int length = 0;
    bool read = false;
    try {
        read = m.ReadBuffer({data, size}, length);
    } catch (const std::runtime_error&) {
        Check(size >= 7 && (data[4] & 0x24) != 0x24 && length == -1);
        return;
    }
    if (size < 7) {
        Check(!read && length == 7);
        return;
    }
    const Head h = DefMessage::ReadHead(data);
    Check(length == h.mmsglength);
    Check(read == (h.mmsglength >= 7 && h.mmsglength <= size));
    if (read) {
        Check(m.msg.size() == size_t(h.mmsglength) - 7);
        Check(std::equal(m.msg.begin(), m.msg.end(), data + 7));
        // What was read frames back to the same bytes.
        DefMessage again;
        again.WriteMessage(m.GetMainId(), m.GetSubId(), m.msg);
        const auto bytes = again.ToBytes();
        Check(bytes.size() == h.mmsglength);
        Check(std::equal(bytes.begin(), bytes.end(), data) || data[4] != 0x24);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t count = 1 + data[0] % 8;
    if (size < 1 + count) return 0;
    std::vector<size_t> cuts(data + 1, data + 1 + count);
    for (auto& c : cuts)
        c += 1;
    const uint8_t* stream = data + 1 + count;
    const size_t streamSize = size - 1 - count;

    FuzzReadBuffer(stream, streamSize);

    std::vector<Message> expected;
    size_t rest = 0;
    const End end = ReadWhole(stream, streamSize, expected, rest);

    std::vector<Message> got;
    PacketReceiver receiver(DefMessage::headsize);
    const auto reader = [&](std::span<const uint8_t> bytes) {
        if (bytes.empty()) return -1;
        DefMessage m;
        int length = 0;
        if (m.ReadBuffer(bytes, length)) got.push_back({m.GetMainId(), m.GetSubId(), m.msg});
        return length;
    };
    bool badCheck = false, abnormal = false;
    PacketReceiver::Outcome last = PacketReceiver::Outcome::Consumed;
    for (size_t pos = 0, i = 0; pos < streamSize && !badCheck && !abnormal; ++i) {
        const size_t n = std::min(cuts[i % cuts.size()], streamSize - pos);
        try {
            last = receiver.Feed({stream + pos, n}, reader);
        } catch (const std::runtime_error&) {
            badCheck = true;
        }
        if (last == PacketReceiver::Outcome::Abnormal) {
            abnormal = true;
            Check(!HexDump(receiver.AbnormalData()).empty());
        }
        pos += n;
    }

    Check(got == expected);
    Check(badCheck == (end == End::BadCheck));
    Check(abnormal == (end == End::Abnormal));
    if (end == End::Pending) {
        Check(receiver.Backup().size() == rest);
        Check(std::equal(receiver.Backup().begin(), receiver.Backup().end(),
                         stream + streamSize - rest));
        // The peer closing now shows exactly the carried bytes.
        Check(receiver.Feed({}, reader) == PacketReceiver::Outcome::Abnormal);
        Check(receiver.AbnormalData().size() == rest);
    }
    return 0;
}
