#include <zlib.h>

#include <algorithm>

#include "engine/net/AssetBundleDownloadHandler.h"

namespace engine {

uint32_t Crc32(std::span<const uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt; feed large inputs in pieces.
    constexpr size_t kPiece = size_t(1) << 30;
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        size_t n = std::min(kPiece, bytes.size() - at);
        crc = crc32(crc, bytes.data() + at, uInt(n));
    }
    return uint32_t(crc);
}

} // namespace engine
