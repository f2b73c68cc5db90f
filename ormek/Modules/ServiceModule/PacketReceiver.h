#pragma once
// The receive loop's packet splitting for a byte stream: bytes of an incomplete packet are
// carried over to the next receive, complete packets go to a reader one by one. Pure logic, no
// sockets, so it can be driven by tests and fuzzers with arbitrary bytes.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ormek {

class PacketReceiver {
public:
    // Reads one packet from the start of the data and reports its length: the data size or less
    // when the packet was whole (it has been consumed), more than the data size when the packet
    // is incomplete, -1 for an empty buffer. May throw for a packet it rejects.
    using Reader = std::function<int(std::span<const uint8_t>)>;

    enum class Outcome {
        Consumed,   // every byte belonged to whole packets
        Incomplete, // the bytes of a packet's beginning are carried over
        Abnormal,   // unusable length, or the peer closed; the connection must close
    };

    // The largest packet a reader may ask for.
    static constexpr int maxPackage = 65536;

    // MIN_PACKET: the framing's head size; a reported length below it (other than an incomplete
    // head) cannot be a packet and counts as abnormal.
    explicit PacketReceiver(int minPacket) : minPacket_(minPacket) {}

    // Feeds the bytes of one receive. An empty receive means the peer closed the stream. On
    // Abnormal, AbnormalData() holds the bytes that were being parsed. An exception of the
    // reader leaves the receiver in an unspecified but safe state; Reset it before reuse.
    Outcome Feed(std::span<const uint8_t> received, const Reader& read);

    // Bytes carried over from earlier receives (the beginning of an incomplete packet).
    std::span<const uint8_t> Backup() const { return backup_; }
    std::span<const uint8_t> AbnormalData() const { return abnormal_; }
    // Forgets carried-over bytes, for a new connection.
    void Reset();

private:
    int minPacket_;
    std::vector<uint8_t> backup_;
    std::vector<uint8_t> abnormal_;
};

} // namespace ormek
