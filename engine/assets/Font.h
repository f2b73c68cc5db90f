#pragma once
// Font: a typeface by family name and font file, and the metrics that text layout measures
// with. Without a measuring backend (headless runs) the metrics are an estimate from the
// character classes, close enough to lay out and hit-test text; the text backend installs a
// provider that measures the real glyphs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace engine {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Horizontal advance of one character at SIZE pixels.
    virtual float Advance(char32_t c, int size, FontStyle style) const = 0;
    // Baseline-to-baseline distance at SIZE pixels.
    virtual float LineHeight(int size) const = 0;
    // Height above the baseline at SIZE pixels.
    virtual float Ascent(int size) const = 0;
};

// Estimates from character classes: wide for CJK and Hangul, nothing for combining marks.
class EstimatedFontMetrics final : public FontMetrics {
public:
    float Advance(char32_t c, int size, FontStyle style) const override;
    float LineHeight(int size) const override;
    float Ascent(int size) const override;
};

class Font : public Asset {
public:
    static constexpr const char* kKind = "Font";
    const char* kind() const override { return kKind; }

    Font() = default;
    Font(std::string name, std::vector<std::string> families, std::string path = {}, int size = 36);

    std::vector<std::string> fontNames; // families to try, first found wins
    std::string path;                   // font file, when the font ships one
    int fontSize = 36;                  // size it was designed for

    // The provider's metrics for this font, else the estimate.
    const FontMetrics& metrics() const;
    void SetMetrics(std::shared_ptr<FontMetrics> metrics) { metrics_ = std::move(metrics); }

    // The text backend: builds metrics for fonts that have none of their own.
    using MetricsProvider = std::function<std::shared_ptr<FontMetrics>(const Font&)>;
    static void SetMetricsProvider(MetricsProvider provider);

    // The font text uses when it names none.
    static std::shared_ptr<Font> GetDefault();

private:
    mutable std::shared_ptr<FontMetrics> metrics_;
};

} // namespace engine
