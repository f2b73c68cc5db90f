/*
 * Formats bytes as text, looking up one digit per half byte.
 */
#include "ormek/Modules/ServiceModule/HexDump.h"

namespace ormek {

std::string HexDump(std::span<const uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    if (bytes.empty()) return text;
    // 3 bytes need 8 characters. For none the subtraction would wrap around, hence the early
    // return.
    text.reserve(bytes.size() * 3 - 1);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

} // namespace ormek
