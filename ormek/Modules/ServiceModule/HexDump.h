#pragma once
// Bytes as two upper-case hexadecimal digits each, separated by hyphens: "01-00-24".
#include <cstdint>
#include <span>
#include <string>

namespace ormek {

std::string HexDump(std::span<const uint8_t> bytes);

} // namespace ormek
