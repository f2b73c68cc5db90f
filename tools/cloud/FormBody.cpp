/*
 * Splits a form into pairs at '&' and each pair at its first '=', and only then decodes names and
 * values, so an encoded "%26" or "%3D" stays part of the text.
 */
#include "tools/cloud/FormBody.h"

namespace cloud {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(const std::string& raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // Malformed escapes such as "%zz" or a final "%4" are kept as they stand. "%41" gives 4 *
        // 16 + 1 = 65, the letter A, and "%2B" stays a plus because decoded characters are not
        // scanned again.
        if (raw[i] == '%' && i + 2 < raw.size() && HexDigit(raw[i + 1]) >= 0 &&
            HexDigit(raw[i + 2]) >= 0) {
            out += char(HexDigit(raw[i + 1]) * 16 + HexDigit(raw[i + 2]));
            i += 2;
        } else {
            out += raw[i] == '+' ? ' ' : raw[i];
        }
    }
    return out;
}

} // namespace

std::map<std::string, std::string> ParseForm(const std::string& form) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < form.size()) {
        size_t end = form.find('&', start);
        if (end == std::string::npos) end = form.size();
        std::string pair = form.substr(start, end - start);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            // emplace keeps the first value of a repeated name. "a=b=c" gives "a" the value "b=c".
            out.emplace(Decode(pair.substr(0, eq)), Decode(pair.substr(eq + 1)));
        } else if (!pair.empty()) {
            out.emplace(Decode(pair), "");
        }
        start = end + 1;
    }
    return out;
}

} // namespace cloud
