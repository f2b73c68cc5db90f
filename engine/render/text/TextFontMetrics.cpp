/*
 * Answers the UI layout's questions about glyph advances, line height and ascent from the shared
 * TextRasterizer, so that layout and drawing measure with the same engine fonts.
 */
#include "engine/render/text/TextFontMetrics.h"

#include "engine/assets/Font.h"
#include "engine/render/text/TextRasterizer.h"

namespace engine {

namespace {

class RasterizerMetrics final : public FontMetrics {
public:
    float Advance(char32_t c, int size, FontStyle style) const override {
        bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
        bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
        return TextRasterizer::Shared().Advance(c, size, bold, italic);
    }
    float LineHeight(int size) const override { return TextRasterizer::Shared().LineHeight(size); }
    float Ascent(int size) const override { return TextRasterizer::Shared().Ascent(size); }
};

} // namespace

void InstallTextFontMetrics() {
    auto shared = std::make_shared<RasterizerMetrics>();
    // One stateless object serves every Font: the argument is ignored, so a font's own data does
    // not affect these metrics.
    Font::SetMetricsProvider([shared](const Font&) { return shared; });
}

} // namespace engine
