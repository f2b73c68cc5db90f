#pragma once
// Reading JSON text from outside (files, bundles, peers) with fixed bounds. The parser itself
// would accept any nesting, and every reader above it (prefab building, dumping, destruction
// in some library versions) recurses per level, so deep text is refused before parsing.
// Numbers out of the range of a double and every other library failure come out as one
// JsonTextError, so a reader needs one catch to turn any bad text into its own message.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// VALUE as the JSON number with the fewest digits that read back as the same single-precision
// value (a whole number as an integer), so every writer of a file gives a float the same text.
template <class J = nlohmann::json> J ShortestFloatNumber(float value) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    if (d == std::floor(d) && std::abs(d) < 1e15) return int64_t(d);
    return d;
}

// Deepest nesting of arrays and objects accepted in JSON text.
inline constexpr std::size_t kMaxJsonDepth = 256;

class JsonTextError : public std::runtime_error {
public:
    // BYTE is the 1-based offset the failure was found at, 0 when the library does not say.
    JsonTextError(std::size_t byte, const std::string& reason)
        : std::runtime_error(reason), byte(byte) {}
    std::size_t byte;
    // "line L, column C" of the failure in TEXT, or "" when the offset is unknown.
    std::string Position(std::string_view text) const;
};

// 1-based offset of the first '[' or '{' of TEXT that opens a level deeper than MAXDEPTH;
// 0 when none does. Brackets inside strings do not count.
std::size_t JsonNestingTooDeepAt(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// Strips the library's "[json.exception.x.n] " prefix from an error text.
std::string JsonReason(const std::exception& error);

// TEXT parsed as JSON of type J (nlohmann::json or ordered_json); throws JsonTextError.
template <class J> J ParseJsonText(std::string_view text) {
    if (std::size_t at = JsonNestingTooDeepAt(text))
        throw JsonTextError(at, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return J::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw JsonTextError(e.byte, JsonReason(e));
    } catch (const std::exception& e) {
        throw JsonTextError(0, JsonReason(e));
    }
}

} // namespace engine
