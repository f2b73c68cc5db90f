/*
 * Supplies the character measurements that text layout works with. Font::metrics takes the metrics
 * stored on the font, else asks the process-wide provider and stores its answer, else returns a
 * shared estimate. Stored metrics win from then on, so a provider installed later does not replace
 * them.
 */
#include "engine/assets/Font.h"

#include <cmath>

namespace engine {

namespace {

// Besides combining marks this covers the zero-width space, the joiners and the variation
// selectors.
bool IsCombining(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0900 && c <= 0x0903) ||
           (c >= 0x093A && c <= 0x094F) || (c >= 0x0951 && c <= 0x0957) ||
           (c >= 0x0962 && c <= 0x0963) || c == 0x200B || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

// Full-width forms count as wide; the half-width ones from U+FF61 on stay outside.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// A local static exists from its first use, so a provider can be installed even during static
// initialization.
Font::MetricsProvider& Provider() {
    static Font::MetricsProvider provider;
    return provider;
}

} // namespace

float EstimatedFontMetrics::Advance(char32_t c, int size, FontStyle style) const {
    float em = float(size);
    float w;
    if (c == U' ')
        w = 0.28f;
    else if (c == U'\t')
        w = 1.12f;
    else if (IsCombining(c))
        w = 0;
    else if (IsWide(c))
        w = 1.0f;
    else if (c >= U'A' && c <= U'Z')
        w = 0.65f;
    else if (c == U'i' || c == U'l' || c == U'j' || c == U'.' || c == U',' || c == U'\'' ||
             c == U'!' || c == U':' || c == U';' || c == U'|')
        w = 0.28f;
    else if (c == U'm' || c == U'w' || c == U'M' || c == U'W')
        w = 0.85f;
    else
        w = 0.55f;
    // Widths are fractions of the size: a bold "A" at 20 pixels advances 0.65 * 1.05 * 20 = 13.65.
    if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) w *= 1.05f;
    return w * em;
}

float EstimatedFontMetrics::LineHeight(int size) const {
    return std::round(float(size) * 1.2f);
}
float EstimatedFontMetrics::Ascent(int size) const {
    return std::round(float(size) * 0.9f);
}

Font::Font(std::string n, std::vector<std::string> families, std::string p, int size)
    : fontNames(std::move(families)), path(std::move(p)), fontSize(size) {
    name = std::move(n);
}

const FontMetrics& Font::metrics() const {
    // A null answer is not remembered, so the provider is asked again next time.
    if (!metrics_ && Provider()) metrics_ = Provider()(*this);
    if (metrics_) return *metrics_;
    static const EstimatedFontMetrics estimate;
    return estimate;
}

void Font::SetMetricsProvider(MetricsProvider provider) {
    Provider() = std::move(provider);
}

std::shared_ptr<Font> Font::GetDefault() {
    static std::shared_ptr<Font> font =
        std::make_shared<Font>("Default", std::vector<std::string>{"Noto Sans"}, "", 36);
    return font;
}

} // namespace engine
