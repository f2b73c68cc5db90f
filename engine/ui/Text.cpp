/*
 * Turns a string with simple markup into placed glyphs and lines, and those into quads. Parse
 * strips the tags and stamps each remaining character with its colour, size and style; DoLayout
 * breaks these into lines, measures them and places them in the rectangle. EnsureLayout caches the
 * result and redoes it when a setter has called Touch or the rectangle has changed, so the
 * accessors and PopulateMesh go through it. The preferred sizes run their own layout and leave the
 * cache alone.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Prefab.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// One visible character with the attributes in force where it stood. Without hasColor it takes the
// text's own colour at layout time.
struct RichChar {
    char32_t c = 0;
    bool hasColor = false;
    Color color;
    int size = 0; // 0: the text's size
    FontStyle style = FontStyle::Normal;
};

// Reads #RGB, #RGBA, #RRGGBB or #RRGGBBAA. The result is written only when every digit parses, so
// a failed call leaves it untouched.
bool ParseHex(std::string_view s, Color* out) {
    auto hex = [&](size_t at, size_t n, int* v) {
        unsigned x = 0;
        auto r = std::from_chars(s.data() + at, s.data() + at + n, x, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + at + n) return false;
        *v = n == 1 ? int(x * 17) : int(x);
        return true;
    };
    if (s.empty() || s[0] != '#') return false;
    size_t n = s.size() - 1;
    // Digits per channel; 0 rejects other lengths.
    size_t step = (n == 3 || n == 4) ? 1 : (n == 6 || n == 8) ? 2 : 0;
    if (!step) return false;
    int r, g, b, a = 255;
    if (!hex(1, step, &r) || !hex(1 + step, step, &g) || !hex(1 + 2 * step, step, &b)) return false;
    if ((n == 4 || n == 8) && !hex(1 + 3 * step, step, &a)) return false;
    *out = Color::FromBytes(r, g, b, a);
    return true;
}

bool ParseColor(std::string_view v, Color* out) {
    // Drops one pair of matching quotes, so "red" in quotes and plain red are equal. Names are
    // matched exactly, in lower case.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (ParseHex(v, out)) return true;
    static const struct {
        const char* name;
        uint32_t rgb;
    } kNames[] = {
        {"aqua", 0x00FFFF},   {"black", 0x000000},     {"blue", 0x0000FF},    {"brown", 0xA52A2A},
        {"cyan", 0x00FFFF},   {"darkblue", 0x0000A0},  {"fuchsia", 0xFF00FF}, {"green", 0x008000},
        {"grey", 0x808080},   {"lightblue", 0xADD8E6}, {"lime", 0x00FF00},    {"magenta", 0xFF00FF},
        {"maroon", 0x800000}, {"navy", 0x000080},      {"olive", 0x808000},   {"orange", 0xFFA500},
        {"purple", 0x800080}, {"red", 0xFF0000},       {"silver", 0xC0C0C0},  {"teal", 0x008080},
        {"white", 0xFFFFFF},  {"yellow", 0xFFFF00},
    };
    for (auto& n : kNames)
        if (v == n.name) {
            *out = Color::FromBytes(int(n.rgb >> 16), int((n.rgb >> 8) & 0xFF), int(n.rgb & 0xFF));
            return true;
        }
    return false;
}

// The counts are of open tags. Tags add to the base style and can't remove it: a Bold text with an
// open italic tag gives BoldAndItalic.
FontStyle Combine(FontStyle base, int bold, int italic) {
    bool b = bold > 0 || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
    bool i = italic > 0 || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
    return b && i ? FontStyle::BoldAndItalic
           : b    ? FontStyle::Bold
           : i    ? FontStyle::Italic
                  : FontStyle::Normal;
}

// Bold and italic are counters while colours and sizes are stacks, so closing a tag restores the
// outer value: in <color=red>a<color=blue>b</color>c, the c is red again. The kinds are
// independent, so crossed tags such as <b><i></b></i> work. Anything not recognised, including a
// closing tag with nothing open, stays in the text as typed.
std::vector<RichChar> Parse(const std::u32string& s, bool rich, FontStyle base) {
    std::vector<RichChar> out;
    out.reserve(s.size());
    std::vector<Color> colors;
    std::vector<int> sizes;
    int bold = 0, italic = 0;
    auto push = [&](char32_t c) {
        RichChar rc;
        rc.c = c;
        rc.hasColor = !colors.empty();
        if (rc.hasColor) rc.color = colors.back();
        rc.size = sizes.empty() ? 0 : sizes.back();
        rc.style = Combine(base, bold, italic);
        out.push_back(rc);
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (!rich || s[i] != U'<') {
            push(s[i]);
            continue;
        }
        size_t close = s.find(U'>', i + 1);
        bool handled = false;
        // The distance limit leaves at most 62 characters inside a tag; with a later '>' or none,
        // the '<' is ordinary text.
        if (close != std::u32string::npos && close - i < 64) {
            std::string tag = utf8::Encode(std::u32string_view(s).substr(i + 1, close - i - 1));
            Color c;
            if (tag == "b")
                ++bold, handled = true;
            else if (tag == "i")
                ++italic, handled = true;
            else if (tag == "/b" && bold > 0)
                --bold, handled = true;
            else if (tag == "/i" && italic > 0)
                --italic, handled = true;
            else if (tag == "/color" && !colors.empty())
                colors.pop_back(), handled = true;
            else if (tag == "/size" && !sizes.empty())
                sizes.pop_back(), handled = true;
            else if (tag.rfind("color=", 0) == 0 && ParseColor(std::string_view(tag).substr(6), &c))
                colors.push_back(c), handled = true;
            else if (tag.rfind("size=", 0) == 0) {
                int v = 0;
                auto r = std::from_chars(tag.data() + 5, tag.data() + tag.size(), v);
                // The whole rest of the tag must be a number from 1 to 1000, so size=12px is shown
                // as text.
                if (r.ec == std::errc() && r.ptr == tag.data() + tag.size() && v > 0 && v <= 1000)
                    sizes.push_back(v), handled = true;
            }
        }
        // A handled tag is skipped up to its '>', and the loop steps past that. Otherwise only the
        // '<' is output and scanning goes on right behind it, so a real tag inside a failed one is
        // still found.
        if (handled)
            i = close;
        else
            push(s[i]);
    }
    return out;
}

// Characters that allow a break after them and get no glyph. The no-break space is left out, so it
// holds words together.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
// Mostly East Asian characters, which are written without spaces; a line may break before or after
// each.
bool IsWideChar(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// The result of one layout run. The height and the widest line serve the preferred sizes, and
// overflow steers the best-fit search.
struct Layout {
    std::vector<TextGlyph> glyphs;
    std::vector<TextLine> lines;
    bool overflow = false;
    float height = 0;
    float maxWidth = 0;
};

// The metrics are borrowed, so the font must outlive the run. The size applies to characters
// without a size tag.
struct Settings {
    const FontMetrics* metrics;
    int size;
    float lineSpacing;
    bool wrap;
    bool truncate;
    TextAnchor alignment;
    Color color;
};

// Depends on its arguments alone, so the best-fit search can call it repeatedly. Glyphs and lines
// refer to characters by their index in the parsed array, where tags no longer count.
Layout DoLayout(const std::vector<RichChar>& chars, const Settings& st, const Rect& rect) {
    const FontMetrics& m = *st.metrics;
    auto sizeOf = [&](const RichChar& c) { return c.size > 0 ? c.size : st.size; };
    auto adv = [&](size_t i) {
        return chars[i].c == U'\n' ? 0.0f : m.Advance(chars[i].c, sizeOf(chars[i]), chars[i].style);
    };
    // With an infinite width the wrap test below can't succeed, so only newlines break lines.
    float wrapWidth = st.wrap ? rect.width : std::numeric_limits<float>::infinity();
    constexpr float kEps = 1e-3f;

    // 1. Lines as ranges of characters.
    struct Range {
        size_t begin, end;
    };
    std::vector<Range> ranges;
    size_t n = chars.size();
    size_t lineStart = 0;
    float width = 0;
    size_t lastBreak = 0; // 0: none in this line (a break at the line's start means nothing)
    auto emit = [&](size_t end) { ranges.push_back({lineStart, end}); };
    // Runs one step past the end to emit the last line. Empty text thus gives one empty line, and
    // a trailing newline gives an empty line after it.
    for (size_t i = 0; i <= n; ++i) {
        if (i == n || chars[i].c == U'\n') {
            emit(i);
            lineStart = i + 1;
            width = 0;
            lastBreak = 0;
            continue;
        }
        char32_t c = chars[i].c;
        float a = adv(i);
        // Spaces don't start a new line themselves: they may hang over the edge, and the next word
        // wraps.
        if (IsSpace(c)) {
            width += a;
            lastBreak = i + 1;
            continue;
        }
        if (IsWideChar(c) && i > lineStart) lastBreak = i;
        // Requiring a character already on the line guarantees progress even if one glyph is wider
        // than the rectangle. With advances of 10 and a width of 45, "ab cd" reaches 50 at the d;
        // the last break is 3, so the first line is "ab " and c moves down.
        if (width + a > wrapWidth + kEps && i > lineStart) {
            size_t at = lastBreak > lineStart ? lastBreak : i;
            emit(at);
            lineStart = at;
            while (lineStart < i && IsSpace(chars[lineStart].c))
                ++lineStart;
            // Measures the characters carried to the new line again. No break lies among them, as
            // the latest one was just used, so lastBreak starts over.
            width = 0;
            for (size_t k = lineStart; k < i; ++k)
                width += adv(k);
            lastBreak = 0;
        }
        width += a;
        if (IsWideChar(c)) lastBreak = i + 1;
    }

    // 2. Line sizes and the block height.
    Layout out;
    struct Measured {
        Range r;
        float width;
        int size;
        float height, offset; // offset: from the block's top to the line's top
    };
    std::vector<Measured> lines;
    float offset = 0;
    for (auto& r : ranges) {
        Measured ml{r, 0, 0, 0, 0};
        size_t visibleEnd = r.end;
        // Trailing spaces don't count towards the width, so centred and right-aligned lines line
        // up by their visible text. They still count for the line's size.
        while (visibleEnd > r.begin && IsSpace(chars[visibleEnd - 1].c))
            --visibleEnd;
        for (size_t k = r.begin; k < r.end; ++k) {
            if (k < visibleEnd) ml.width += adv(k);
            ml.size = std::max(ml.size, sizeOf(chars[k]));
        }
        // An empty line has no characters to measure, so it takes the text's size and keeps its
        // height.
        if (ml.size == 0) ml.size = st.size;
        ml.height = m.LineHeight(ml.size);
        // Spacing scales the step from line to line, not the last line's height: three lines of
        // height 20 at spacing 1.5 start at 0, 30 and 60, and the block is 80 high.
        if (!lines.empty()) offset += lines.back().height * st.lineSpacing;
        ml.offset = offset;
        // The first line that doesn't fit is dropped with all after it. That can be the very first
        // line, leaving nothing to draw.
        if (st.truncate && offset + ml.height > rect.height + kEps) {
            out.overflow = true;
            break;
        }
        lines.push_back(ml);
    }
    if (!lines.empty()) out.height = lines.back().offset + lines.back().height;
    // Without truncation the lines stay and the excess is merely reported.
    if (!st.truncate && out.height > rect.height + kEps) out.overflow = true;

    // 3. Placement.
    int column = int(st.alignment) % 3, row = int(st.alignment) / 3;
    // Y grows upwards, so the block hangs down from this top edge. A block 40 high centred on y =
    // 0 starts at 20.
    float top = row == 0   ? rect.yMax()
                : row == 1 ? rect.center().y + out.height / 2
                           : rect.yMin() + out.height;
    for (size_t li = 0; li < lines.size(); ++li) {
        auto& ml = lines[li];
        out.maxWidth = std::max(out.maxWidth, ml.width);
        if (ml.width > rect.width + kEps) out.overflow = true;
        TextLine line;
        line.firstGlyph = int(out.glyphs.size());
        line.startIndex = int(ml.r.begin);
        line.width = ml.width;
        line.top = top - ml.offset;
        line.height = ml.height;
        // The baseline comes from the largest size in the line, so characters of mixed sizes stand
        // on the same one.
        line.baseline = line.top - m.Ascent(ml.size);
        float x = column == 0   ? rect.xMin()
                  : column == 1 ? rect.center().x - ml.width / 2
                                : rect.xMax() - ml.width;
        for (size_t k = ml.r.begin; k < ml.r.end; ++k) {
            float a = adv(k);
            const RichChar& rc = chars[k];
            if (!IsSpace(rc.c)) {
                TextGlyph g;
                g.character = rc.c;
                g.index = int(k);
                g.origin = {x, line.baseline};
                g.advance = a;
                g.size = sizeOf(rc);
                g.style = rc.style;
                // A colour tag replaces the hue but its alpha is multiplied by the text's, so
                // fading the text fades tagged parts too: 0.5 * 0.5 gives 0.25.
                g.color = rc.hasColor
                              ? Color(rc.color.r, rc.color.g, rc.color.b, rc.color.a * st.color.a)
                              : st.color;
                float lh = m.LineHeight(g.size);
                // The box covers the full line height of the glyph's own size, reaching below the
                // baseline by what the ascent leaves. Line height 20, ascent 16 and baseline 100
                // give 96 to 116.
                g.box = {x, line.baseline - (lh - m.Ascent(g.size)), a, lh};
                g.line = int(li);
                out.glyphs.push_back(g);
            }
            // Spaces move the pen too, although they have no glyph.
            x += a;
        }
        line.glyphCount = int(out.glyphs.size()) - line.firstGlyph;
        out.lines.push_back(line);
    }
    return out;
}

} // namespace

const Font& Text::activeFont() const {
    return font_ ? *font_ : *Font::GetDefault();
}

// Marks both the cached layout and the mesh as stale. A setter that changes the layout must call
// it.
void Text::Touch() {
    layoutDirty_ = true;
    SetVerticesDirty();
}

void Text::SetText(std::string t) {
    // Setting the same text again costs no new layout.
    if (t == text_) return;
    text_ = std::move(t);
    Touch();
}
void Text::SetFont(std::shared_ptr<Font> f) {
    font_ = std::move(f);
    Touch();
}
void Text::SetFontSize(int size) {
    fontSize_ = std::max(0, size);
    Touch();
}
void Text::SetFontStyle(FontStyle style) {
    fontStyle_ = style;
    Touch();
}
void Text::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    Touch();
}
void Text::SetAlignment(TextAnchor a) {
    alignment_ = a;
    Touch();
}
void Text::SetSupportRichText(bool on) {
    richText_ = on;
    Touch();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode m) {
    hOverflow_ = m;
    Touch();
}
void Text::SetVerticalOverflow(VerticalWrapMode m) {
    vOverflow_ = m;
    Touch();
}
void Text::SetResizeTextForBestFit(bool on) {
    bestFit_ = on;
    Touch();
}
// The minimum is settled first, so the maximum can't fall below it: (20, 10) becomes 20 to 20.
void Text::SetResizeTextRange(int minSize, int maxSize) {
    minSize_ = std::max(1, minSize);
    maxSize_ = std::max(minSize_, maxSize);
    Touch();
}

// The text without its tags; the indices held by glyphs and lines point into this string, not into
// the UTF-8 source.
std::u32string Text::visibleText() const {
    std::u32string out;
    for (auto& c : Parse(utf8::Decode(text_), richText_, fontStyle_))
        out.push_back(c.c);
    return out;
}

void Text::EnsureLayout() {
    auto* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    // The rectangle is compared as well because a resize doesn't pass through Touch.
    if (!layoutDirty_ && r == layoutRect_) return;
    layoutDirty_ = false;
    layoutRect_ = r;
    auto chars = Parse(utf8::Decode(text_), richText_, fontStyle_);
    Settings st{&activeFont().metrics(),
                fontSize_,
                lineSpacing_,
                hOverflow_ == HorizontalWrapMode::Wrap,
                vOverflow_ == VerticalWrapMode::Truncate,
                alignment_,
                color()};
    Layout result;
    if (bestFit_) {
        // The largest size in range at which everything fits; the smallest when none does.
        int lo = minSize_, hi = maxSize_, best = minSize_;
        // A binary search that relies on smaller sizes fitting whenever a larger one does. For 10
        // to 40 it tries 25, then 33 if that fits or 17 if not. Each try is a full layout;
        // characters with a size tag keep their size.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            st.size = mid;
            if (!DoLayout(chars, st, r).overflow) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        st.size = best;
    }
    // Runs again after the search, since the last size tried need not be the best one.
    result = DoLayout(chars, st, r);
    resolvedSize_ = st.size;
    overflowing_ = result.overflow;
    glyphs_ = std::move(result.glyphs);
    lines_ = std::move(result.lines);
}

// The reference is to the cache, so the contents change with the next layout.
const std::vector<TextGlyph>& Text::glyphs() {
    EnsureLayout();
    return glyphs_;
}
const std::vector<TextLine>& Text::lines() {
    EnsureLayout();
    return lines_;
}
int Text::resolvedFontSize() {
    EnsureLayout();
    return resolvedSize_;
}
bool Text::overflowing() {
    EnsureLayout();
    return overflowing_;
}

// The width of the widest line with wrapping off, broken at newlines alone. It uses the set font
// size, not the best-fit one; the empty rectangle affects placement and overflow, not this width.
float Text::preferredWidth() const {
    auto chars = Parse(utf8::Decode(text_), richText_, fontStyle_);
    Settings st{
        &activeFont().metrics(), fontSize_, lineSpacing_, false, false, alignment_, color()};
    return DoLayout(chars, st, Rect(0, 0, 0, 0)).maxWidth;
}

// Wraps at the current rectangle's width, so the width must be settled before this is asked.
// Truncation is off so that lines beyond the rectangle count too.
float Text::preferredHeight() const {
    auto* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect();
    auto chars = Parse(utf8::Decode(text_), richText_, fontStyle_);
    Settings st{&activeFont().metrics(),
                fontSize_,
                lineSpacing_,
                hOverflow_ == HorizontalWrapMode::Wrap,
                false,
                alignment_,
                color()};
    return DoLayout(chars, st, r).height;
}

void Text::PopulateMesh(VertexHelper& vh) {
    vh.Clear();
    // Glyphs carry their final colour, so the layout is redone to refresh it.
    layoutDirty_ = true; // the colour may have changed
    for (auto& g : glyphs()) {
        Color32 c(g.color);
        UIVertex q[4];
        const Rect& b = g.box;
        // Corners run clockwise from the top left, with v = 1 at the top.
        q[0] = UIVertex::Make({b.xMin(), b.yMax(), 0}, c, {0, 1});
        q[1] = UIVertex::Make({b.xMax(), b.yMax(), 0}, c, {1, 1});
        q[2] = UIVertex::Make({b.xMax(), b.yMin(), 0}, c, {1, 0});
        q[3] = UIVertex::Make({b.xMin(), b.yMin(), 0}, c, {0, 0});
        vh.AddUIVertexQuad(q);
    }
}

void Text::Serialize(PrefabArchive& ar) {
    MaskableGraphic::Serialize(ar);
    ar.Field("text", text_);
    ar.Field("font", font_);
    ar.Field("fontSize", fontSize_);
    ar.Field("fontStyle", fontStyle_);
    ar.Field("lineSpacing", lineSpacing_);
    ar.Field("alignment", alignment_);
    ar.Field("supportRichText", richText_);
    ar.Field("horizontalOverflow", hOverflow_);
    ar.Field("verticalOverflow", vOverflow_);
    ar.Field("resizeTextForBestFit", bestFit_);
    ar.Field("resizeTextMinSize", minSize_);
    ar.Field("resizeTextMaxSize", maxSize_);
    // Reading fills the fields without the setters, so the old layout must be dropped here.
    if (ar.reading()) Touch();
}

} // namespace engine
