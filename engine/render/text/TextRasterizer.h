#pragma once
// TextRasterizer: turns a string into an RGBA image with SDL2_ttf and HarfBuzz. Each piece of
// a string is drawn with the first font of a fallback chain that has its characters (Noto
// Sans for Latin, Cyrillic and Vietnamese, Noto Sans Devanagari, then Droid Sans Fallback for
// Chinese and Japanese) and shaped with its script, so Hindi conjuncts and vowel signs and
// stacked Vietnamese marks come out right. Works without a window or GL context.
//
// Rich text (when enabled): <color=#RRGGBB[AA]> or <color=red>...</color>, <b>, <i>,
// <size=N>; tags that do not parse are shown as written.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/render/RgbaImage.h"

namespace engine {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

// A piece of text with its own look, for callers that parsed the tags themselves.
struct TextSpan {
    std::string text;
    Color color = Color::white();
    int size = 0; // pixels; 0 = the request's fontSize
    bool bold = false;
    bool italic = false;
    bool operator==(const TextSpan& o) const = default;
};

struct TextRequest {
    std::string text;
    // When not empty, drawn instead of `text` (no tags are read from them).
    std::vector<TextSpan> spans;
    int fontSize = 36;            // pixels per em
    Color color = Color::white(); // outside colour tags
    bool bold = false;
    bool italic = false;
    bool richText = true;
    TextAlign align = TextAlign::Left; // of lines within the image
    int wrapWidth = 0;                 // pixels; 0 keeps each line whole
    float lineSpacing = 1;
    // File image of the font to try first (a TTF/OTF from a bundle); empty: the chain only.
    std::shared_ptr<const std::vector<uint8_t>> fontData;

    bool operator==(const TextRequest& o) const;
};

struct TextMetrics {
    glm::ivec2 size{0, 0}; // of the image
    int lineCount = 0;
    int lineHeight = 0;    // distance between baselines
    int firstBaseline = 0; // from the top of the image
    int missingGlyphs = 0; // characters no font of the chain has
};

class TextRasterizer {
public:
    // The process-wide rasterizer (fonts are loaded once, on first use).
    static TextRasterizer& Shared();
    TextRasterizer();
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // Draws REQUEST. The image is empty for empty text; false (ERROR set) when no font loads.
    bool Render(const TextRequest& request, RgbaImage* image, TextMetrics* metrics = nullptr,
                std::string* error = nullptr);
    // The layout of REQUEST without drawing it.
    TextMetrics Measure(const TextRequest& request);
    // Font files of the regular fallback chain, in the order tried.
    std::vector<std::string> fontFiles();
    // Font files of the chains read so far (a file is read when a font from it first opens).
    std::vector<std::string> fontFilesRead();

    // Per-character metrics for layout code that measures glyph by glyph (pixels).
    float Advance(char32_t c, int size, bool bold, bool italic);
    float LineHeight(int size);
    float Ascent(int size);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The text without its rich-text tags (what a reader sees).
std::string StripRichText(std::string_view text);

} // namespace engine
