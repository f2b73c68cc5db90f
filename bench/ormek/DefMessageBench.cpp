// DefMessage framing and parsing speed, and the receive loop's cost for many small packets
// arriving in receive-buffer-sized segments.
#include <benchmark/benchmark.h>

#include "ormek/Modules/ServiceModule/DefMessage.h"
#include "ormek/Modules/ServiceModule/PacketReceiver.h"
#include "ormek/Modules/ServiceModule/ReceivedMessageQueue.h"
#include "ormek/Modules/ServiceModule/TcpClient.h"

using namespace ormek;

namespace {

// Builds one complete framed packet by the same WriteMessage and ToBytes path that the framing
// benchmark times. The parse and receive benchmarks take their input from here, before their timed
// loops start.
std::vector<uint8_t> Packet(size_t payload) {
    DefMessage m;
    m.WriteMessage(1, 2, std::vector<uint8_t>(payload, 0x61));
    return m.ToBytes();
}

void BM_DefMessageFrame(benchmark::State& state) {
    const std::vector<uint8_t> payload(size_t(state.range(0)), 0x61);
    for (auto _ : state) {
        DefMessage m;
        m.WriteMessage(1, 2, payload);
        auto bytes = m.ToBytes();
        // Without this the compiler could drop the framing as work whose result is never read.
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
    // Throughput counts the header too: with Arg 16 each iteration adds 16 + headsize bytes. The
    // parse benchmark counts the same way through bytes.size().
    state.SetBytesProcessed(state.iterations() * (state.range(0) + DefMessage::headsize));
}
BENCHMARK(BM_DefMessageFrame)->Arg(16)->Arg(256)->Arg(4096);

void BM_DefMessageParse(benchmark::State& state) {
    const auto bytes = Packet(size_t(state.range(0)));
    for (auto _ : state) {
        DefMessage m;
        int length = 0;
        benchmark::DoNotOptimize(m.ReadBuffer(bytes, length));
        benchmark::DoNotOptimize(m.msg.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_DefMessageParse)->Arg(16)->Arg(256)->Arg(4096);

// 10^5 packets with 16-byte payloads, cut into receives of the client's buffer size, so most
// receives end inside a packet that is carried over.
constexpr int kPackets = 100000;

std::vector<std::vector<uint8_t>> Segments() {
    std::vector<uint8_t> stream;
    const auto one = Packet(16);
    for (int i = 0; i < kPackets; ++i)
        stream.insert(stream.end(), one.begin(), one.end());
    std::vector<std::vector<uint8_t>> segments;
    // Cuts at fixed offsets without regard to packet borders, and the clamp keeps the last piece
    // within the stream. A 10-byte stream with a 4-byte buffer would give 0-4, 4-8 and 8-10.
    for (size_t pos = 0; pos < stream.size(); pos += TcpClient::recvBufferSize) {
        const size_t end = std::min(stream.size(), pos + size_t(TcpClient::recvBufferSize));
        segments.emplace_back(stream.begin() + std::ptrdiff_t(pos),
                              stream.begin() + std::ptrdiff_t(end));
    }
    return segments;
}

void BM_ReceiveLoopSmallPackets(benchmark::State& state) {
    const auto segments = Segments();
    for (auto _ : state) {
        // A new receiver for each pass, so no carried-over bytes from one pass can reach the next.
        PacketReceiver receiver(DefMessage::headsize);
        int count = 0;
        // The return value tells the receiver what ReadBuffer reported through length, which
        // starts at 0. The count rises only when ReadBuffer returns true.
        const PacketReceiver::Reader reader = [&](std::span<const uint8_t> data) {
            DefMessage m;
            int length = 0;
            if (m.ReadBuffer(data, length)) ++count;
            return length;
        };
        for (const auto& s : segments)
            receiver.Feed(s, reader);
        // The segments hold exactly kPackets packets, so any other count means the loop lost or
        // invented some and its timing is void.
        if (count != kPackets) state.SkipWithError("packets lost");
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_ReceiveLoopSmallPackets)->Unit(benchmark::kMillisecond);

// The same with what the socket module does per packet: a message object handed to the
// locked queue, then drained by the routine.
void BM_ReceiveLoopSmallPacketsWithHandOff(benchmark::State& state) {
    const auto segments = Segments();
    for (auto _ : state) {
        auto queue = std::make_shared<ReceivedMessageQueue>();
        PacketReceiver receiver(DefMessage::headsize);
        const PacketReceiver::Reader reader = [&](std::span<const uint8_t> data) {
            // Allocated on the heap because the message must outlive this call: the queue holds it
            // until the routine deals it.
            auto m = std::make_shared<DefMessage>();
            int length = 0;
            // The pointer is moved into the queue, so m must not be used afterwards; length is a
            // separate local and can still be returned.
            if (m->ReadBuffer(data, length)) queue->Push(std::move(m));
            return length;
        };
        for (const auto& s : segments)
            receiver.Feed(s, reader);
        int dealt = 0;
        auto routine = ReceivedMessageQueue::DealRoutine(
            queue, [&](const std::shared_ptr<IMessage>&) { ++dealt; });
        // Draining begins only after the last segment has been fed, and steps back to back until
        // the routine reports its end.
        while (routine.MoveNext()) {
        }
        if (dealt != kPackets) state.SkipWithError("packets lost");
    }
    state.SetItemsProcessed(state.iterations() * kPackets);
}
BENCHMARK(BM_ReceiveLoopSmallPacketsWithHandOff)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
