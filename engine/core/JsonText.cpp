/*
 * Turns parser failures into readable positions and reasons, and measures nesting in one flat
 * pass, without recursion, before the text reaches the parser.
 */
#include "engine/core/JsonText.h"

namespace engine {

std::string JsonTextError::Position(std::string_view text) const {
    if (byte == 0) return {};
    std::size_t line = 1, column = 1;
    const std::size_t end = std::min(byte - 1, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::size_t JsonNestingTooDeepAt(std::string_view text, std::size_t maxDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" doesn't end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth) return i + 1;
            break;
        case ']':
        case '}':
            // A stray closer at depth 0 is ignored, which keeps the unsigned depth from wrapping;
            // judging syntax is the parser's job.
            if (depth > 0) --depth;
            break;
        default:
            break;
        }
    }
    return 0;
}

std::string JsonReason(const std::exception& error) {
    std::string what = error.what();
    if (what.rfind("[json.exception.", 0) == 0) {
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
    }
    // Syntax errors repeat the position the caller already names.
    if (what.rfind("parse error at line ", 0) == 0) {
        if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
    }
    return what;
}

} // namespace engine
