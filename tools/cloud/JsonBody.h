#pragma once
// Request bodies are parsed only when their nesting is shallow: the JSON library recurses when
// it writes or copies a value, so a body of a million brackets would exhaust a thread's stack.
#include <nlohmann/json.hpp>
#include <string_view>

namespace cloud {

constexpr size_t kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in TEXT (brackets inside strings do not count).
size_t JsonNestingDepth(std::string_view text);

// TEXT parsed, or a discarded value when it is malformed or nested deeper than kMaxJsonDepth.
nlohmann::json ParseRequestJson(std::string_view text);

} // namespace cloud
