// libFuzzer target: arbitrary bytes through VornMessage::ReadBuffer and the receive loop's
// packet splitting, cut into receives of fuzzer-chosen sizes. Every outcome is checked against
// a plain reading of the whole stream with an independent restore of the substitution, so a
// lost, doubled, misread or wrongly accepted packet fails as surely as a read past a buffer.
//
// Input: byte 0 picks how many receive sizes follow (1..8), those bytes are the sizes (1..256),
// the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/core/Debug.h"
#include "ormek/Modules/LuaServiceModule/VornMessage.h"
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

// One packet restored by hand: nullopt-like false when its check code fails.
bool Restore(const uint8_t* p, size_t size, Message& out) {
    std::vector<uint8_t> plain(p, p + size);
    if (p[0] & 0x08) {
        uint8_t sum = p[1];
        for (size_t i = 4; i < size; ++i) {
            plain[i] = VornMessage::DECODE_MAP_NEW()[p[i]];
            sum = uint8_t(sum + plain[i]);
        }
        if (sum != 0) return false;
    }
    out = {uint16_t(plain[4] | plain[5] << 8),
           uint16_t(plain[6] | plain[7] << 8),
           {plain.begin() + 8, plain.end()}};
    return true;
}

enum class End { Pending, Abnormal };

End ReadWhole(const uint8_t* data, size_t size, std::vector<Message>& out, size_t& rest) {
    size_t pos = 0;
    for (;;) {
        rest = size - pos;
        if (rest < 8) return End::Pending;
        const size_t length = size_t(data[pos + 2] | data[pos + 3] << 8);
        if (length < 8) return End::Abnormal;
        if (rest < length) return End::Pending;
        Message m;
        if (Restore(data + pos, length, m)) out.push_back(m);
        pos += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Debug::SetStderr(false);
        return true;
    }();
    static_cast<void>(quiet);
    if (size == 0) return 0;
    const size_t count = 1 + data[0] % 8;
    if (size < 1 + count) return 0;
    std::vector<size_t> cuts(data + 1, data + 1 + count);
    for (auto& c : cuts)
        c += 1;
    const uint8_t* stream = data + 1 + count;
    const size_t streamSize = size - 1 - count;

    std::vector<Message> expected;
    size_t rest = 0;
    const End end = ReadWhole(stream, streamSize, expected, rest);

    std::vector<Message> got;
    PacketReceiver receiver(VornMessage::headsize);
    const auto reader = [&](std::span<const uint8_t> bytes) {
        if (bytes.empty()) return -1;
        VornMessage m;
        int length = 0;
        if (m.ReadBuffer(bytes, length)) {
            got.push_back({m.GetMainId(), m.GetSubId(), m.msg});
            // What was read frames back to a packet that reads the same.
            VornMessage again;
            again.WriteMessage(m.GetMainId(), m.GetSubId(), m.msg);
            const auto packet = again.ToBytes();
            VornMessage back;
            int n = 0;
            Check(back.ReadBuffer(packet, n) && n == length && back.msg == m.msg);
        }
        return length;
    };
    bool abnormal = false;
    for (size_t pos = 0, i = 0; pos < streamSize && !abnormal; ++i) {
        const size_t n = std::min(cuts[i % cuts.size()], streamSize - pos);
        abnormal = receiver.Feed({stream + pos, n}, reader) == PacketReceiver::Outcome::Abnormal;
        pos += n;
    }
    Check(got == expected);
    Check(abnormal == (end == End::Abnormal));
    if (end == End::Pending) Check(receiver.Backup().size() == rest);
    return 0;
}
