#pragma once
// Text: a string laid out in its rectangle: wrapped at word boundaries (anywhere between
// CJK characters), aligned, optionally shrunk to fit (best fit), with rich-text tags
// <color=#RRGGBB[AA]|name>, <b>, <i>, <size=N> when supportRichText is on. A tag that does
// not parse, or a closing tag with nothing to close, shows as plain text.
//
// The mesh has one quad per visible character, in text order, so mesh effects can colour
// characters; `glyphs()` says which character each quad is, for the renderer to draw the
// real glyph there.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// One laid-out character: quad i of the mesh.
struct TextGlyph {
    char32_t character = 0;
    int index = 0;       // position in the visible text (tags removed), in code points
    glm::vec2 origin{0}; // pen position on the baseline, local space
    float advance = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    Color color;
    Rect box; // the character's cell: advance wide, line high
    int line = 0;
};

struct TextLine {
    int firstGlyph = 0;
    int glyphCount = 0;
    int startIndex = 0; // first character of the line in the visible text
    float width = 0;
    float top = 0; // local y of the line's top
    float height = 0;
    float baseline = 0;
};

class Text : public MaskableGraphic {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text);
    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor a);
    bool supportRichText() const { return richText_; }
    void SetSupportRichText(bool on);
    HorizontalWrapMode horizontalOverflow() const { return hOverflow_; }
    void SetHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return vOverflow_; }
    void SetVerticalOverflow(VerticalWrapMode m);
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on);
    int resizeTextMinSize() const { return minSize_; }
    int resizeTextMaxSize() const { return maxSize_; }
    void SetResizeTextRange(int minSize, int maxSize);

    // Results of laying the text out in the current rectangle.
    const std::vector<TextGlyph>& glyphs();
    const std::vector<TextLine>& lines();
    int lineCount() { return int(lines().size()); }
    // The size used after best fit (fontSize without it).
    int resolvedFontSize();
    // True when some text was cut off or runs past the rectangle.
    bool overflowing();
    // The text with tags removed, as code points.
    std::u32string visibleText() const;

    // Width of the longest line unwrapped, and the height when wrapped at the current width.
    float preferredWidth() const override;
    float preferredHeight() const override;

    const Font& activeFont() const;
    void Serialize(PrefabArchive& archive) override;

protected:
    void PopulateMesh(VertexHelper& vh) override;

private:
    void EnsureLayout();
    void Touch();

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 36;
    FontStyle fontStyle_ = FontStyle::Normal;
    float lineSpacing_ = 1;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
    HorizontalWrapMode hOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vOverflow_ = VerticalWrapMode::Truncate;
    bool bestFit_ = false;
    int minSize_ = 10;
    int maxSize_ = 40;

    bool layoutDirty_ = true;
    Rect layoutRect_;
    std::vector<TextGlyph> glyphs_;
    std::vector<TextLine> lines_;
    int resolvedSize_ = 0;
    bool overflowing_ = false;
};

} // namespace engine
