#pragma once
// UTF-8 <-> code points, for text layout and editing. Malformed bytes decode as U+FFFD.
#include <string>
#include <string_view>

namespace engine::utf8 {

std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);
std::string Encode(char32_t c);

} // namespace engine::utf8
