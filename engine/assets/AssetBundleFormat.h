#pragma once
// The .zyph bundle file (docs/bundle-format.md): a fixed header, a JSON index, the blobs.
// All header numbers are little-endian.
//
//   offset  size  field
//   0       4     magic "ZYPH"
//   4       2     format version (1)
//   6       2     flags (0)
//   8       4     index size in bytes
//   12      4     CRC-32 of everything after the header (index and blobs)
//   16      8     blob area size in bytes
//   24      8     total file size in bytes
//   32      ...   index (UTF-8 JSON), then the blob area
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::bundle_format {

inline constexpr char kMagic[4] = {'Z', 'Y', 'P', 'H'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 32;
// An index larger than this is refused before it is parsed.
inline constexpr uint32_t kMaxIndexSize = 64u << 20;

struct Header {
    uint16_t version = kVersion;
    uint16_t flags = 0;
    uint32_t indexSize = 0;
    uint32_t crc = 0;
    uint64_t blobSize = 0;
    uint64_t fileSize = 0;
};

// CRC-32 (the zip/zlib polynomial) of BYTES, continuing from CRC.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

// Writes the 32 header bytes.
std::string EncodeHeader(const Header& header);
// Reads the header fields of DATA (which holds at least kHeaderSize bytes); false when the
// magic is wrong.
bool DecodeHeader(std::string_view data, Header& header);

// A complete bundle file from an index text and the blob area (header and checksum filled in).
std::string Assemble(std::string_view indexJson, std::string_view blobs);

} // namespace engine::bundle_format
