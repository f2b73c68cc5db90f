/*
 * Lays out styled text with SDL_ttf and draws it into an RGBA image, or only measures it. A
 * request becomes spans, then paragraphs of cells; each cell gets a font from a fallback chain and
 * a script, paragraphs are wrapped into line ranges, and each range becomes runs that are measured
 * and blitted on a common baseline. Render and Measure share this path, so their sizes agree.
 * Fonts are found on first use, read when a glyph is looked up in them, and kept open along with
 * cached advances. The public methods take one mutex, and the Impl methods rely on their caller
 * holding it and on Init having succeeded.
 */
#include "engine/render/text/TextRasterizer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>

#include "engine/core/Debug.h"
#include "engine/render/text/RichText.h"

namespace engine {

// Font data is compared by pointer, not by content, so two copies of the same bytes make unequal
// requests.
bool TextRequest::operator==(const TextRequest& o) const {
    return text == o.text && spans == o.spans && fontSize == o.fontSize && color == o.color &&
           bold == o.bold && italic == o.italic && richText == o.richText && align == o.align &&
           wrapWidth == o.wrapWidth && lineSpacing == o.lineSpacing && fontData == o.fontData;
}

namespace {

using text::Span;

// Characters that belong to the cluster before them whatever font has them.
bool JoinsPrevious(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200C ||
           c == 0x200D || (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) ||
           (c >= 0x0951 && c <= 0x0957) || (c >= 0x0962 && c <= 0x0963) ||
           (c >= 0x3099 && c <= 0x309A);
}

// Spaces, digits and punctuation: any script's font may draw them, so they stay with the
// run around them.
bool IsCommon(char32_t c) {
    if (c < 0x80) return !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    return (c >= 0x2000 && c <= 0x206F) || c == 0xA0 || (c >= 0x3000 && c <= 0x3003) ||
           (c >= 0xFF01 && c <= 0xFF0F) || (c >= 0x0964 && c <= 0x0965) || c == 0xFFFD;
}

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// CJK punctuation that may not start a line.
bool NoBreakBefore(char32_t c) {
    static const std::u32string kClosing = U"，。、！？：；）」』】〉》・ー…,.!?:;)]}%";
    return kClosing.find(c) != std::u32string::npos;
}

// The no-break space 0xA0 is left out on purpose of wrapping: Wrap sees no break opportunity after
// it and does not trim it from line ends.
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// The HarfBuzz script tag of a character, or nullptr for characters of every script.
const char* ScriptOf(char32_t c) {
    // Shared and joining characters normally take the script of their neighbours, but those in the
    // Devanagari block, such as vowel signs, name their own script.
    if (IsCommon(c) || JoinsPrevious(c)) {
        if (c >= 0x0900 && c <= 0x097F) return "Deva";
        return nullptr;
    }
    if ((c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF)) return "Deva";
    if (c >= 0x0400 && c <= 0x052F) return "Cyrl";
    // Kana and Hangul have to be tested before IsCjk, whose ranges contain them too; otherwise
    // they would be tagged Hani.
    if (c >= 0x3040 && c <= 0x309F) return "Hira";
    if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF)) return "Kana";
    if (c >= 0xAC00 && c <= 0xD7AF) return "Hang";
    if (IsCjk(c)) return "Hani";
    if (c >= 0x0370 && c <= 0x03FF) return "Grek";
    if (c >= 0x0E00 && c <= 0x0E7F) return "Thai";
    return "Latn";
}

struct FontFile {
    std::string path; // or a label for font data from a bundle
    // Read on first use: most text needs only the first font of a chain, and the CJK
    // fallback alone is megabytes.
    std::shared_ptr<const std::vector<uint8_t>> data;
};

// One entry of a fallback chain: a font file with the styles SDL_ttf adds to it.
struct Face {
    int file = 0;
    int synthetic = TTF_STYLE_NORMAL;
};

// One character of a paragraph with what draws it.
struct Cell {
    char32_t c;
    int span;
    int face;
    const char* script;
};

// A piece of text that is shaped in one call. The font is borrowed from Impl::open and must not be
// closed here.
struct Run {
    std::string utf8;
    TTF_Font* font = nullptr;
    const char* script = "Latn";
    Color color;
    int width = 0;
};

struct LaidLine {
    std::vector<Run> runs;
    int width = 0;
    int ascent = 0;
    int descent = 0;
    int height = 0;
};

// Returns an empty vector when the file cannot be opened; Open treats empty data as a failed read.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return {s.begin(), s.end()};
}

} // namespace

struct TextRasterizer::Impl {
    std::mutex mutex;
    bool initialised = false;
    bool ttfStarted = false;
    std::string initError;
    // Entries are only appended, so the indices held by faces and by the maps below stay valid.
    // The bytes sit behind shared pointers and do not move when this vector grows, which matters
    // because open fonts read from them directly.
    std::vector<FontFile> files;
    std::vector<Face> chains[4]; // regular, bold, italic, bold italic
    // Keyed by file index, pixel size and SDL_ttf style. A null value records an open that failed.
    std::map<std::tuple<int, int, int>, TTF_Font*> open;
    // Maps a request's font data to its entry in files. That entry holds a reference to the data,
    // so the address used as key cannot be reused for other data.
    std::map<const std::vector<uint8_t>*, int> dataFiles;
    std::map<std::tuple<int, int, int>, float> advances;
    int missing = 0;

    // Fonts have to be closed before SDL_ttf shuts down, and while the bytes in files still exist;
    // members are destroyed only after this body.
    ~Impl() {
        for (auto& [key, font] : open)
            TTF_CloseFont(font);
        if (ttfStarted) TTF_Quit();
    }

    // Returns the index of a path, the same one each time, or -1 for something that is not a
    // regular file or is empty. Only the file's metadata is looked at here.
    int AddFile(const std::string& path) {
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].path == path) return int(i);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec) ||
            std::filesystem::file_size(path, ec) == 0 || ec)
            return -1;
        files.push_back({path, nullptr});
        return int(files.size() - 1);
    }

    static std::vector<std::string> SearchDirs() {
        std::vector<std::string> dirs;
        // The environment's directory is searched first, so a font file there wins over a system
        // file of the same name.
        if (const char* env = std::getenv("TUOLUO_FONT_DIR")) dirs.emplace_back(env);
        for (const char* d : {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/truetype/droid",
                              "/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype/dejavu"})
            dirs.emplace_back(d);
        return dirs;
    }

    int Find(const std::string& file) {
        for (auto& dir : SearchDirs()) {
            int i = AddFile(dir + "/" + file);
            if (i >= 0) return i;
        }
        return -1;
    }

    bool Init() {
        if (initialised) return initError.empty();
        // Set before any work, so a failure is final: later calls return false with the first
        // error and do not search again.
        initialised = true;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            initError = std::string("cannot start SDL_ttf: ") + TTF_GetError();
            return false;
        }
        ttfStarted = true;
        // Per script family: the regular file and its bold, italic and bold italic files.
        struct Family {
            const char* files[4];
        };
        // The order is the fallback order: a character is drawn by the first family that has it. A
        // family without its regular file is left out entirely.
        const Family families[] = {
            {{"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf",
              "NotoSans-BoldItalic.ttf"}},
            {{"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf", nullptr, nullptr}},
            {{"DroidSansFallbackFull.ttf", nullptr, nullptr, nullptr}},
            {{"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
              "DejaVuSans-BoldOblique.ttf"}},
        };
        for (auto& f : families) {
            int regular = Find(f.files[0]);
            if (regular < 0) continue;
            for (int style = 0; style < 4; ++style) {
                // Bit 0 of the style index is bold and bit 1 is italic, the same numbering that
                // ChainFor and Advance use to pick a chain.
                int want = (style & 1 ? TTF_STYLE_BOLD : 0) | (style & 2 ? TTF_STYLE_ITALIC : 0);
                int file = f.files[style] ? Find(f.files[style]) : -1;
                int synthetic = want;
                // Italic without an italic file: slant the bold (or regular) one.
                if (file < 0 && style == 3 && f.files[1]) {
                    file = Find(f.files[1]);
                    if (file >= 0) synthetic = TTF_STYLE_ITALIC;
                }
                // A real file for the wanted style needs no synthetic style. Devanagari bold
                // italic has no file of its own: it takes the bold file and keeps only the slant,
                // or the regular file with both effects if the bold one is absent.
                if (file < 0)
                    file = regular;
                else if (synthetic == want)
                    synthetic = TTF_STYLE_NORMAL;
                chains[style].push_back({file, synthetic});
            }
        }
        // Each family found adds one face to all four chains, so once this check passes, none of
        // them is empty and chains[0][0] can be used without a test.
        if (chains[0].empty()) {
            initError = "no fonts found (looked for Noto Sans and Droid Sans Fallback)";
            return false;
        }
        return true;
    }

    TTF_Font* Open(int file, int size, int style) {
        auto key = std::make_tuple(file, size, style);
        auto it = open.find(key);
        if (it != open.end()) return it->second;
        FontFile& source = files[size_t(file)];
        if (!source.data)
            source.data = std::make_shared<std::vector<uint8_t>>(ReadFile(source.path));
        const auto& data = *source.data;
        // SDL reads the bytes in place without copying them, so source.data must outlive the font.
        // The 1 passed to TTF_OpenFontRW hands over the stream object, not the bytes.
        SDL_RWops* rw = data.empty() ? nullptr : SDL_RWFromConstMem(data.data(), int(data.size()));
        TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
        if (data.empty()) {
            Debug::LogError("Cannot read font " + source.path);
        } else if (!font) {
            Debug::LogError("Cannot open font " + source.path + ": " + TTF_GetError());
        } else {
            TTF_SetFontStyle(font, style);
            TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
            TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
        }
        // Failures are stored as well, so a broken font is logged once per size and style rather
        // than on each lookup.
        open[key] = font;
        return font;
    }

    // The chain for one request: its own font first, then the engine's.
    std::vector<Face> ChainFor(const TextRequest& r, bool bold, bool italic) {
        std::vector<Face> chain;
        if (r.fontData && !r.fontData->empty()) {
            auto it = dataFiles.find(r.fontData.get());
            int file;
            if (it == dataFiles.end()) {
                files.push_back({"font data", r.fontData});
                file = int(files.size() - 1);
                dataFiles[r.fontData.get()] = file;
            } else {
                file = it->second;
            }
            // Font data comes as a single file, so its bold and italic are always synthetic.
            int synthetic = (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0);
            chain.push_back({file, synthetic});
        }
        auto& base = chains[(bold ? 1 : 0) | (italic ? 2 : 0)];
        chain.insert(chain.end(), base.begin(), base.end());
        return chain;
    }

    bool Provides(const Face& f, char32_t c) {
        // Whether a glyph exists does not depend on size or style, so one handle at a fixed size
        // answers for all. The call loads the font's bytes, so callers should stop at the first
        // face that provides the character.
        TTF_Font* font = Open(f.file, 16, TTF_STYLE_NORMAL);
        return font && TTF_GlyphIsProvided32(font, c);
    }

    // Lays out the paragraphs of R into lines of runs.
    std::vector<LaidLine> Layout(const TextRequest& r) {
        missing = 0;
        std::vector<Span> spans;
        // Ready-made spans take precedence: the request's text, colour and bold or italic flags
        // are then not used.
        if (r.spans.empty()) {
            spans = text::ParseRichText(r.text, r.richText, r.color, r.bold, r.italic);
        } else {
            for (auto& in : r.spans) {
                Span s;
                s.text = text::DecodeUtf8(in.text);
                s.color = in.color;
                s.size = in.size;
                s.bold = in.bold;
                s.italic = in.italic;
                spans.push_back(std::move(s));
            }
        }
        std::vector<std::vector<Face>> spanChains;
        std::vector<int> spanSizes;
        for (auto& s : spans) {
            spanChains.push_back(ChainFor(r, s.bold, s.italic));
            spanSizes.push_back(std::max(1, s.size > 0 ? s.size : r.fontSize));
        }
        // Every character with its span; paragraphs end at new lines.
        std::vector<std::vector<Cell>> paragraphs(1);
        for (size_t si = 0; si < spans.size(); ++si) {
            for (char32_t c : spans[si].text) {
                // Dropping the carriage return makes CR LF a single line break.
                if (c == '\r') continue;
                if (c == '\n') {
                    paragraphs.emplace_back();
                    continue;
                }
                paragraphs.back().push_back({c, int(si), -1, nullptr});
            }
        }
        TTF_Font* primary = Open(chains[0][0].file, std::max(1, r.fontSize), TTF_STYLE_NORMAL);
        int baseSkip = primary ? TTF_FontLineSkip(primary) : r.fontSize;
        // Line spacing scales the skip of the engine's first font at the request's size, whatever
        // fonts the line really uses.
        int lineSkip = int(std::lround(float(baseSkip) * std::max(0.1f, r.lineSpacing)));

        std::vector<LaidLine> lines;
        for (auto& cells : paragraphs) {
            // Faces and scripts have to be set before wrapping, because Wrap measures real runs,
            // and those are split by both.
            ChooseFaces(cells, spanChains);
            AssignScripts(cells);
            for (auto [from, to] : Wrap(cells, r, spans, spanChains, spanSizes)) {
                LaidLine line = MakeLine(cells, from, to, spans, spanChains, spanSizes);
                int natural = line.ascent + line.descent;
                if (line.runs.empty() && primary) natural = TTF_FontHeight(primary);
                // A line never gets lower than its fonts need. With a skip of 20, spacing 1.5 and
                // 19 pixels of ascent plus descent the height is 30; with spacing 0.5 it is 19,
                // not 10.
                line.height = std::max(lineSkip, natural);
                lines.push_back(std::move(line));
            }
        }
        return lines;
    }

    void ChooseFaces(std::vector<Cell>& cells, const std::vector<std::vector<Face>>& chains) {
        for (size_t i = 0; i < cells.size(); ++i) {
            Cell& cell = cells[i];
            const auto& chain = chains[size_t(cell.span)];
            // The previous face counts only within the same span, since another span may have a
            // different chain.
            int prev = i > 0 && cells[i - 1].span == cell.span ? cells[i - 1].face : -1;
            // Keeping shared characters in the face before them avoids needless run breaks: a
            // digit after kana stays in the kana's font if that font has it. A joining mark stays
            // even without that check.
            if (prev >= 0 && (JoinsPrevious(cell.c) ||
                              (IsCommon(cell.c) && Provides(chain[size_t(prev)], cell.c)))) {
                cell.face = prev;
                continue;
            }
            cell.face = -1;
            for (size_t f = 0; f < chain.size(); ++f) {
                if (Provides(chain[f], cell.c)) {
                    cell.face = int(f);
                    break;
                }
            }
            if (cell.face < 0) {
                if (!IsSpace(cell.c)) ++missing;
                // With no face for it, the character still gets a valid index, so RunsOf can draw
                // whatever the font shows for a missing glyph.
                cell.face = prev >= 0 ? prev : 0;
            }
        }
    }

    // Leaves no cell with a null script, which RunsOf needs to compare them. In "(あ)" the closing
    // bracket takes Hira from the first pass and the opening one from the second; a paragraph of
    // digits alone becomes Latn.
    static void AssignScripts(std::vector<Cell>& cells) {
        const char* last = nullptr;
        for (auto& c : cells) {
            c.script = ScriptOf(c.c);
            if (!c.script)
                c.script = last;
            else
                last = c.script;
        }
        // Leading characters of every script take the first real script after them.
        const char* next = "Latn";
        for (size_t i = cells.size(); i-- > 0;) {
            if (cells[i].script)
                next = cells[i].script;
            else
                cells[i].script = next;
        }
    }

    // Runs of cells [FROM, TO) that share a span, face and script.
    std::vector<Run> RunsOf(const std::vector<Cell>& cells, size_t from, size_t to,
                            const std::vector<Span>& spans,
                            const std::vector<std::vector<Face>>& chains,
                            const std::vector<int>& sizes) {
        std::vector<Run> runs;
        size_t i = from;
        while (i < to) {
            size_t j = i + 1;
            // Scripts are compared as text, because equal string literals need not share an
            // address.
            while (j < to && cells[j].span == cells[i].span && cells[j].face == cells[i].face &&
                   std::string_view(cells[j].script) == cells[i].script)
                ++j;
            const Face& face = chains[size_t(cells[i].span)][size_t(cells[i].face)];
            Run run;
            for (size_t k = i; k < j; ++k)
                text::AppendUtf8(run.utf8, cells[k].c);
            run.font = Open(face.file, sizes[size_t(cells[i].span)], face.synthetic);
            run.script = cells[i].script;
            run.color = spans[size_t(cells[i].span)].color;
            // Runs whose font did not open are dropped and take no width, so code that walks the
            // runs can use run.font without a test.
            if (run.font) {
                int w = 0, h = 0;
                // The handle is shared by runs of different scripts, so the script has to be set
                // before each measurement, and again before drawing.
                TTF_SetFontScriptName(run.font, run.script);
                TTF_SizeUTF8(run.font, run.utf8.c_str(), &w, &h);
                run.width = w;
                runs.push_back(std::move(run));
            }
            i = j;
        }
        return runs;
    }

    int WidthOf(const std::vector<Cell>& cells, size_t from, size_t to,
                const std::vector<Span>& spans, const std::vector<std::vector<Face>>& chains,
                const std::vector<int>& sizes) {
        int w = 0;
        for (auto& run : RunsOf(cells, from, to, spans, chains, sizes))
            w += run.width;
        return w;
    }

    // Line ranges of a paragraph: greedy filling at spaces and between CJK characters.
    std::vector<std::pair<size_t, size_t>>
    Wrap(const std::vector<Cell>& cells, const TextRequest& r, const std::vector<Span>& spans,
         const std::vector<std::vector<Face>>& chains, const std::vector<int>& sizes) {
        // Without a wrap width the paragraph stays whole, trailing spaces included. An empty
        // paragraph still returns one empty range, which keeps blank lines.
        if (r.wrapWidth <= 0 || cells.empty()) return {{0, cells.size()}};
        // Break opportunities: before index i.
        std::vector<size_t> breaks;
        for (size_t i = 1; i < cells.size(); ++i) {
            char32_t a = cells[i - 1].c, b = cells[i].c;
            // The break comes after the last space of a group, so the spaces stay at the end of
            // the earlier line, where they are trimmed.
            bool afterSpace = IsSpace(a) && !IsSpace(b);
            bool cjk =
                (IsCjk(a) || IsCjk(b)) && !NoBreakBefore(b) && !IsSpace(b) && !JoinsPrevious(b);
            if (afterSpace || cjk) breaks.push_back(i);
        }
        breaks.push_back(cells.size());
        auto trimmed = [&](size_t from, size_t to) {
            while (to > from && IsSpace(cells[to - 1].c))
                --to;
            return to;
        };
        std::vector<std::pair<size_t, size_t>> out;
        size_t lineStart = 0, lineEnd = 0; // lineEnd: the last accepted break
        int lineWidth = 0;
        size_t prev = 0;
        for (size_t b : breaks) {
            // The piece [prev, b) joins the line when the line still fits with it.
            int piece = WidthOf(cells, prev, trimmed(prev, b), spans, chains, sizes);
            int spaces = WidthOf(cells, trimmed(prev, b), b, spans, chains, sizes);
            // With a limit of 100 and three words of 40 with spaces of 5, the width is 90 after
            // two words, and 90 + 40 starts a new line. Trailing spaces do not count until another
            // piece follows. A piece wider than the limit is accepted on an empty line and runs
            // over, since pieces are not split.
            if (lineEnd > lineStart && lineWidth + piece > r.wrapWidth) {
                out.push_back({lineStart, trimmed(lineStart, lineEnd)});
                lineStart = prev;
                lineWidth = 0;
            }
            lineWidth += piece + spaces;
            lineEnd = b;
            prev = b;
        }
        out.push_back({lineStart, trimmed(lineStart, cells.size())});
        return out;
    }

    LaidLine MakeLine(const std::vector<Cell>& cells, size_t from, size_t to,
                      const std::vector<Span>& spans, const std::vector<std::vector<Face>>& chains,
                      const std::vector<int>& sizes) {
        LaidLine line;
        line.runs = RunsOf(cells, from, to, spans, chains, sizes);
        for (auto& run : line.runs) {
            line.width += run.width;
            line.ascent = std::max(line.ascent, TTF_FontAscent(run.font));
            // SDL_ttf gives the descent as a negative number, so it is negated to add up with the
            // ascent.
            line.descent = std::max(line.descent, -TTF_FontDescent(run.font));
        }
        return line;
    }

    TextMetrics MetricsOf(const std::vector<LaidLine>& lines) {
        TextMetrics m;
        m.lineCount = int(lines.size());
        for (auto& l : lines) {
            m.size.x = std::max(m.size.x, l.width);
            m.size.y += l.height;
        }
        if (!lines.empty()) {
            m.lineHeight = lines[0].height;
            m.firstBaseline = Baseline(lines[0]);
        }
        // This is the count left by the latest Layout, so the lines passed in must come from that
        // call.
        m.missingGlyphs = missing;
        return m;
    }

    // Baseline of a line from its top: the ink box sits in the middle of the line's height.
    static int Baseline(const LaidLine& l) {
        int natural = l.ascent + l.descent;
        // With ascent 15, descent 5 and height 30, the spare 10 pixels are halved and the baseline
        // lies at 20.
        return l.ascent + std::max(0, (l.height - natural) / 2);
    }

    static void Blit(SDL_Surface* s, RgbaImage& image, int x0, int y0, Color tint) {
        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? s
                                : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!argb) return;
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            int ty = y0 + y;
            if (ty < 0 || ty >= image.height) continue;
            // The pitch is in bytes and may exceed four times the width, so rows are stepped in
            // bytes.
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                        y * argb->pitch);
            for (int x = 0; x < argb->w; ++x) {
                int tx = x0 + x;
                if (tx < 0 || tx >= image.width) continue;
                Uint32 p = row[x];
                // Only the tint's alpha is used, because the surface was already rendered in the
                // run's colour.
                float a = float(p >> 24) / 255.0f * tint.a;
                if (a <= 0) continue;
                float src[3] = {float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF)};
                uint8_t* d = image.At(tx, ty);
                float da = d[3] / 255.0f;
                // Source-over blending with straight alpha, so overlapping glyph boxes do not
                // erase each other. Half-covered white on an empty pixel gives oa = 0.5 and a
                // colour of 255 * 0.5 / 0.5 = 255, with alpha 128. Since a is above zero, oa is
                // too.
                float oa = a + da * (1 - a);
                for (int k = 0; k < 3; ++k)
                    d[k] = uint8_t(std::lround((src[k] * a + d[k] * da * (1 - a)) / oa));
                d[3] = uint8_t(std::lround(oa * 255));
            }
        }
        SDL_UnlockSurface(argb);
        if (argb != s) SDL_FreeSurface(argb);
    }

    void Draw(const std::vector<LaidLine>& lines, TextAlign align, RgbaImage& image) {
        int top = 0;
        for (auto& line : lines) {
            int x = 0;
            // The image is as wide as the widest line, so these offsets are not negative.
            if (align == TextAlign::Center)
                x = (image.width - line.width) / 2;
            else if (align == TextAlign::Right)
                x = image.width - line.width;
            int baseline = top + Baseline(line);
            for (auto& run : line.runs) {
                auto to = [](float v) {
                    return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                };
                // Alpha is kept at 255 here because Blit applies the run's alpha; passing it in
                // both places would fade the text twice.
                SDL_Color fg{to(run.color.r), to(run.color.g), to(run.color.b), 255};
                TTF_SetFontScriptName(run.font, run.script);
                SDL_Surface* s = TTF_RenderUTF8_Blended(run.font, run.utf8.c_str(), fg);
                if (s) {
                    // Each surface starts one font ascent above the baseline. With the baseline at
                    // 20, runs with ascents of 15 and 10 start at 5 and 10 and so line up.
                    Blit(s, image, x, baseline - TTF_FontAscent(run.font), run.color);
                    SDL_FreeSurface(s);
                }
                x += run.width;
            }
            top += line.height;
        }
    }
};

TextRasterizer& TextRasterizer::Shared() {
    static TextRasterizer shared;
    return shared;
}

TextRasterizer::TextRasterizer() : impl_(std::make_unique<Impl>()) {}
TextRasterizer::~TextRasterizer() = default;

// Returns false only when no fonts could be set up, and then leaves the image untouched. The image
// pointer is required; metrics and error may be null. Text without width succeeds with an empty
// image, and its metrics are still filled in.
bool TextRasterizer::Render(const TextRequest& request, RgbaImage* image, TextMetrics* metrics,
                            std::string* error) {
    // The mutex is not recursive, so a public method must not call another one while it holds the
    // lock.
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Init()) {
        if (error) *error = impl_->initError;
        return false;
    }
    auto lines = impl_->Layout(request);
    TextMetrics m = impl_->MetricsOf(lines);
    if (metrics) *metrics = m;
    if (m.size.x <= 0 || m.size.y <= 0) {
        *image = RgbaImage();
        return true;
    }
    *image = RgbaImage(m.size.x, m.size.y);
    impl_->Draw(lines, request.align, *image);
    return true;
}

TextMetrics TextRasterizer::Measure(const TextRequest& request) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Init()) return {};
    return impl_->MetricsOf(impl_->Layout(request));
}

// Width of one character on its own from the engine's chains; a request's font data plays no part.
// Unknown characters give 0, and that result is cached like the others.
float TextRasterizer::Advance(char32_t c, int size, bool bold, bool italic) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Init() || size <= 0) return 0;
    int style = (bold ? 1 : 0) | (italic ? 2 : 0);
    auto key = std::make_tuple(int(c), size, style);
    auto it = impl_->advances.find(key);
    if (it != impl_->advances.end()) return it->second;
    float advance = 0;
    if (!JoinsPrevious(c)) {
        for (auto& face : impl_->chains[style]) {
            if (!impl_->Provides(face, c)) continue;
            TTF_Font* font = impl_->Open(face.file, size, face.synthetic);
            int adv = 0;
            if (font &&
                TTF_GlyphMetrics32(font, Uint32(c), nullptr, nullptr, nullptr, nullptr, &adv) == 0)
                advance = float(adv);
            break;
        }
    }
    impl_->advances[key] = advance;
    return advance;
}

float TextRasterizer::LineHeight(int size) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Init() || size <= 0) return 0;
    TTF_Font* f = impl_->Open(impl_->chains[0][0].file, size, TTF_STYLE_NORMAL);
    // Falls back to the pixel size when the font cannot be opened, as Ascent does, so layout still
    // gets a usable height.
    return f ? float(TTF_FontLineSkip(f)) : float(size);
}

float TextRasterizer::Ascent(int size) {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->Init() || size <= 0) return 0;
    TTF_Font* f = impl_->Open(impl_->chains[0][0].file, size, TTF_STYLE_NORMAL);
    return f ? float(TTF_FontAscent(f)) : float(size);
}

// Reports what earlier calls have loaded without starting the font system itself. Font data from
// requests is left out by its label, as it has no path.
std::vector<std::string> TextRasterizer::fontFilesRead() {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> out;
    for (auto& f : impl_->files)
        if (f.data && f.path != "font data") out.push_back(f.path);
    return out;
}

// Lists the regular chain in fallback order. This sets up the chains if needed but does not read
// the font files.
std::vector<std::string> TextRasterizer::fontFiles() {
    std::lock_guard lock(impl_->mutex);
    std::vector<std::string> out;
    if (!impl_->Init()) return out;
    for (auto& f : impl_->chains[0])
        out.push_back(impl_->files[size_t(f.file)].path);
    return out;
}

} // namespace engine
