/*
 * Turns UTF-8 text with inline tags into stretches of decoded characters that share one style, and
 * back into plain UTF-8. ParseRichText walks the bytes once, gathers literal text in a buffer and,
 * at a tag it accepts, closes the buffer into a span before the style changes. Decoding waits
 * until a span is closed, which works because the ASCII angle brackets cannot occur inside a
 * multi-byte UTF-8 sequence. StripRichText runs the same parser and joins the spans, so both agree
 * on what counts as a tag.
 */
#include "engine/render/text/RichText.h"

#include <charconv>
#include <map>

#include "engine/render/text/TextRasterizer.h"

namespace engine::text {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the input stops here, before the loop below would read
        // past it. One byte is replaced and decoding resumes at the next.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The lead byte keeps only its payload bits. For C3 A9, extra is 1, C3 & 1F gives 3, and
        // the second byte makes (3 << 6) | 29 = E9.
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // Overlong forms, surrogates and values past the Unicode range are refused. C0 80 decodes
        // to 0, below the two-byte minimum of 0x80, so its two bytes become two U+FFFD.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

// Expects a value that DecodeUtf8 can produce, since surrogates and the upper limit are not
// checked here. 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s)
        AppendUtf8(out, c);
    return out;
}

namespace {

bool ParseHexColor(std::string_view v, Color* c) {
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
    int bytes[4] = {0, 0, 0, 255};
    // Six digits run three rounds and leave alpha at 255; eight digits run a fourth that sets it.
    // A pair such as 1g fails because parsing stops before the pair's end.
    for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
        auto r = std::from_chars(v.data() + 1 + k * 2, v.data() + 3 + k * 2, bytes[k], 16);
        if (r.ec != std::errc() || r.ptr != v.data() + 3 + k * 2) return false;
    }
    *c = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

bool ParseColorValue(std::string_view v, Color* c) {
    // One matching pair of quotes is optional around hex values and names alike. The name lookup
    // is case-sensitive.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (ParseHexColor(v, c)) return true;
    static const std::map<std::string_view, Color> kNamed = {
        {"white", Color::white()},
        {"black", Color::black()},
        {"red", Color::red()},
        {"green", Color::FromBytes(0, 128, 0)},
        {"lime", Color::green()},
        {"blue", Color::blue()},
        {"yellow", Color::FromBytes(255, 255, 0)},
        {"cyan", Color::FromBytes(0, 255, 255)},
        {"magenta", Color::FromBytes(255, 0, 255)},
        {"orange", Color::FromBytes(255, 165, 0)},
        {"purple", Color::FromBytes(128, 0, 128)},
        {"grey", Color::FromBytes(128, 128, 128)},
        {"gray", Color::FromBytes(128, 128, 128)},
        {"brown", Color::FromBytes(165, 42, 42)},
    };
    auto it = kNamed.find(v);
    if (it == kNamed.end()) return false;
    *c = it->second;
    return true;
}

struct Style {
    Color color;
    bool bold, italic;
    int size;
};

} // namespace

std::vector<Span> ParseRichText(std::string_view text, bool rich, Color color, bool bold,
                                bool italic) {
    std::vector<Span> spans;
    // Whole styles are stacked, but a closing tag takes back only its own property. After
    // color=red, size=20 and /color, the size stays 20 until /size.
    std::vector<Style> colors, sizes;
    // A base style counts as one level that tags cannot close: with BOLD set, a lone /b fails the
    // depth test and stays as text.
    int boldDepth = bold ? 1 : 0, italicDepth = italic ? 1 : 0;
    Style current{color, bold, italic, 0};
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        Span s;
        s.text = DecodeUtf8(pending);
        s.color = current.color;
        s.bold = current.bold;
        s.italic = current.italic;
        s.size = current.size;
        // Neighbours of equal style are merged, so an empty bold pair between a and b still yields
        // the single span "ab".
        if (!spans.empty() && spans.back().color == s.color && spans.back().bold == s.bold &&
            spans.back().italic == s.italic && spans.back().size == s.size)
            spans.back().text += s.text;
        else
            spans.push_back(std::move(s));
        pending.clear();
    };
    size_t i = 0;
    while (i < text.size()) {
        size_t close = rich && text[i] == '<' ? text.find('>', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            pending.push_back(text[i++]);
            continue;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        Style next = current;
        bool known = true;
        if (tag == "b") {
            ++boldDepth;
        } else if (tag == "/b" && boldDepth > (bold ? 1 : 0)) {
            --boldDepth;
        } else if (tag == "i") {
            ++italicDepth;
        } else if (tag == "/i" && italicDepth > (italic ? 1 : 0)) {
            --italicDepth;
        } else if (tag.substr(0, 6) == "color=") {
            Color c;
            known = ParseColorValue(tag.substr(6), &c);
            if (known) {
                colors.push_back(current);
                next.color = c;
            }
        } else if (tag == "/color" && !colors.empty()) {
            next.color = colors.back().color;
            colors.pop_back();
        } else if (tag.substr(0, 5) == "size=") {
            int px = 0;
            std::string_view v = tag.substr(5);
            auto r = std::from_chars(v.data(), v.data() + v.size(), px);
            known = r.ec == std::errc() && r.ptr == v.data() + v.size() && px > 0 && px <= 1000;
            if (known) {
                sizes.push_back(current);
                next.size = px;
            }
        } else if (tag == "/size" && !sizes.empty()) {
            next.size = sizes.back().size;
            sizes.pop_back();
        } else {
            known = false;
        }
        if (!known) {
            // Only the opening bracket becomes text and the scan goes on right behind it, so a
            // real tag later inside the rejected stretch is still found.
            pending.push_back(text[i++]);
            continue;
        }
        next.bold = boldDepth > 0;
        next.italic = italicDepth > 0;
        // The text gathered so far belongs to the old style, and flush reads current, so it has to
        // run before the assignment.
        flush();
        current = next;
        i = close + 1;
    }
    flush();
    return spans;
}

} // namespace engine::text

namespace engine {

std::string StripRichText(std::string_view text) {
    std::string out;
    for (auto& s : text::ParseRichText(text, true, Color::white(), false, false))
        out += text::EncodeUtf8(s.text);
    return out;
}

} // namespace engine
