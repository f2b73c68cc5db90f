/*
 * Turns a bundle's header and checksum into bytes and back. Assemble measures the index and blobs,
 * checksums them and puts the encoded header in front; DecodeHeader reads the same fields at the
 * same fixed offsets, so a layout change has to touch both sides.
 */
#include "engine/assets/AssetBundleFormat.h"

#include <cstring>
#include <zlib.h>

namespace engine::bundle_format {

namespace {
// Lowest byte first whatever the host's byte order: 0x0102 in 2 bytes becomes 02 01.
void Put(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xff));
}
uint64_t Get(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(uint8_t(in[at + i])) << (8 * i);
    return v;
}
} // namespace

uint32_t Crc32(std::string_view bytes, uint32_t crc) {
    uLong c = crc;
    // zlib takes the length as uInt: feed large inputs in pieces.
    const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
    size_t left = bytes.size();
    while (left > 0) {
        uInt n = left > (1u << 30) ? (1u << 30) : uInt(left);
        c = crc32(c, p, n);
        p += n;
        left -= n;
    }
    return uint32_t(c);
}

std::string EncodeHeader(const Header& h) {
    // kMagic has no terminating zero, so its length must be given.
    std::string out(kMagic, 4);
    Put(out, h.version, 2);
    Put(out, h.flags, 2);
    Put(out, h.indexSize, 4);
    Put(out, h.crc, 4);
    Put(out, h.blobSize, 8);
    Put(out, h.fileSize, 8);
    return out;
}

bool DecodeHeader(std::string_view data, Header& h) {
    // The size test comes first, since the compare and the reads below don't check bounds.
    // Version, flags and sizes are passed on unjudged.
    if (data.size() < kHeaderSize || std::memcmp(data.data(), kMagic, 4) != 0) return false;
    h.version = uint16_t(Get(data, 4, 2));
    h.flags = uint16_t(Get(data, 6, 2));
    h.indexSize = uint32_t(Get(data, 8, 4));
    h.crc = uint32_t(Get(data, 12, 4));
    h.blobSize = Get(data, 16, 8);
    h.fileSize = Get(data, 24, 8);
    return true;
}

std::string Assemble(std::string_view indexJson, std::string_view blobs) {
    Header h;
    h.indexSize = uint32_t(indexJson.size());
    h.blobSize = blobs.size();
    h.fileSize = kHeaderSize + indexJson.size() + blobs.size();
    // Seeding the second call with the index's CRC gives the CRC of both parts in file order
    // without joining them.
    h.crc = Crc32(blobs, Crc32(indexJson));
    std::string out = EncodeHeader(h);
    out.reserve(h.fileSize);
    out.append(indexJson);
    out.append(blobs);
    return out;
}

} // namespace engine::bundle_format
