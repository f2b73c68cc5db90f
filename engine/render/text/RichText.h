#pragma once
// Internal to engine/render/text: rich-text tags split into styled spans, and UTF-8 helpers.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace engine::text {

struct Span {
    std::u32string text;
    Color color;
    bool bold = false;
    bool italic = false;
    int size = 0; // pixels; 0 = the request's size
};

// Decodes UTF-8; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view s);
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view s);

// Splits TEXT at its tags (or keeps it whole when RICH is false). Spans start from the given
// colour and style; tags that do not parse stay in the text as written.
std::vector<Span> ParseRichText(std::string_view text, bool rich, Color color, bool bold,
                                bool italic);

} // namespace engine::text
