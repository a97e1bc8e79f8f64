// TextLayout: tags to styles, characters to faces, words to lines.
#include "platform/ui/TextLayout.h"

#include "platform/ui/FontLibrary.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

// Turns a string with optional markup into lines of measured, styled runs. Build first parses the
// text into visible characters with a style index for each, then picks a font face per character,
// and only then breaks paragraphs into lines, because measuring needs both. A last pass cuts each
// line into runs of one face and one style and adds up their widths. The per-character arrays
// share one index, and lines and runs refer to it by first character and count. FontLibrary
// supplies the font chains, metrics and widths.
std::u32string DecodeUtf8(const std::string& s)
{
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // A byte that starts no sequence, or whose sequence would run past the end of the string,
        // becomes U+FFFD and advances by one byte, so the loop always moves on.
        char32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            n = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp =
                ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            n = 4;
        }
        out.push_back(cp);
        i += n;
    }
    return out;
}

// The inverse of DecodeUtf8 for one character, appending one to four bytes by range: 0xE9 gives C3
// A9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Build uses this to keep a mark in its base letter's face and on its base letter's line. The
// zero-width joiner and the variation selectors count as marks too.
bool IsCombiningMark(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) ||
           (c >= 0x0E47 && c <= 0x0E4E) || c == 0x0EB1 || (c >= 0x0EB4 && c <= 0x0EBC) ||
           (c >= 0x0EC8 && c <= 0x0ECD) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           c == 0x200D || (c >= 0x3099 && c <= 0x309A);
}

namespace {

// Newline is absent because Build splits paragraphs on it beforehand. A no-break space is absent
// too, so it holds two words together.
bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Scripts written without spaces between words may break after any character.
bool breaksAnywhere(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Accepts the exact lower-case names in the table as well as # with six or eight digits. On
// failure it returns false and leaves out untouched, and parse then shows the tag as text.
bool parseColor(const std::string& v, Color& out)
{
    static const std::pair<const char*, unsigned> named[] = {
        {"white", 0xFFFFFF},  {"black", 0x000000}, {"red", 0xFF0000},
        {"green", 0x008000},  {"blue", 0x0000FF},  {"yellow", 0xFFFF00},
        {"orange", 0xFFA500}, {"grey", 0x808080},  {"gray", 0x808080}};
    for (auto& [name, rgb] : named)
        if (v == name) {
            out = Color::FromHex(rgb);
            return true;
        }
    if (v.size() != 7 && v.size() != 9)
        return false;
    if (v[0] != '#')
        return false;
    char* end = nullptr;
    unsigned long n = std::strtoul(v.c_str() + 1, &end, 16);
    if (*end != '\0')
        return false;
    // With eight digits the low byte is alpha: #FF000080 gives colour 0xFF0000 and alpha 128 /
    // 255, about 0.5.
    if (v.size() == 7)
        out = Color::FromHex(static_cast<unsigned>(n));
    else
        out = Color::FromHex(static_cast<unsigned>(n >> 8), (n & 0xFF) / 255.0f);
    return true;
}

std::string unquote(std::string v)
{
    // Both ends must carry the same quote; the size check keeps a lone quote from matching itself.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// chars and styleOf run in parallel. styleOf holds indexes into styles, and a style's link is an
// index into links.
struct Parsed {
    std::u32string chars;
    std::vector<int> styleOf;
    std::vector<TextStyle> styles;
    std::vector<std::string> links;
};

// Tags understood: <u>, <b>, <link="id">, <color=#RRGGBB[AA]> and their closing forms. Anything
// else in angle brackets is shown as it is written.
Parsed parse(const std::string& text, bool rich, bool baseBold)
{
    Parsed p;
    std::u32string in = DecodeUtf8(text);
    TextStyle base;
    base.bold = baseBold;
    // Entry 0 is the style of text before any tag, matching the initial style = 0 below.
    p.styles.push_back(base);
    int boldDepth = 0, underlineDepth = 0;
    std::vector<int> linkStack;
    std::vector<Color> colorStack;
    // Combines the open tags into one style and returns its index. Equal styles share an entry, so
    // later code can compare indexes, and closing every tag leads back to entry 0. Bold and
    // underline are counted, so nested tags need as many closings; for links and colours the
    // innermost one wins.
    auto current = [&]() {
        TextStyle s;
        s.bold = baseBold || boldDepth > 0;
        s.underline = underlineDepth > 0;
        s.link = linkStack.empty() ? -1 : linkStack.back();
        s.color = colorStack.empty() ? Color(1, 1, 1, 1) : colorStack.back();
        for (size_t i = 0; i < p.styles.size(); ++i)
            if (p.styles[i] == s)
                return static_cast<int>(i);
        p.styles.push_back(s);
        return static_cast<int>(p.styles.size() - 1);
    };
    int style = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        if (rich && in[i] == '<') {
            // With no closing bracket, or with an unknown tag, only the '<' is kept as text and
            // scanning resumes at the next character. In "a < b <b>c" the first bracket is
            // therefore literal while <b> still works.
            size_t close = in.find('>', i);
            if (close != std::u32string::npos) {
                std::string tag;
                for (size_t k = i + 1; k < close; ++k)
                    AppendUtf8(tag, in[k]);
                bool known = true;
                if (tag == "u")
                    ++underlineDepth;
                else if (tag == "/u" && underlineDepth > 0)
                    --underlineDepth;
                else if (tag == "b")
                    ++boldDepth;
                else if (tag == "/b" && boldDepth > 0)
                    --boldDepth;
                else if (tag.rfind("link=", 0) == 0) {
                    p.links.push_back(unquote(tag.substr(5)));
                    linkStack.push_back(static_cast<int>(p.links.size() - 1));
                } else if (tag == "/link" && !linkStack.empty())
                    linkStack.pop_back();
                else if (tag.rfind("color=", 0) == 0) {
                    Color c;
                    if (parseColor(unquote(tag.substr(6)), c))
                        colorStack.push_back(c);
                    else
                        known = false;
                } else if (tag == "/color" && !colorStack.empty())
                    colorStack.pop_back();
                else
                    known = false;
                if (known) {
                    style = current();
                    i = close;
                    continue;
                }
            }
        }
        // Dropping carriage returns makes a CRLF pair count as one newline.
        if (in[i] == '\r')
            continue;
        p.chars.push_back(in[i]);
        p.styleOf.push_back(style);
    }
    return p;
}

// Reads chars, faceOf and styleOf through a reference, so these must be filled before the first
// call, and the layout must outlive the measurer. It splits pieces where Build splits runs, so
// both measure the same strings.
struct Measurer {
    const TextLayout& layout;
    int size;
    // Sum of the widths of the same-face, same-style pieces of [b, e).
    float operator()(int b, int e) const
    {
        float w = 0;
        int i = b;
        while (i < e) {
            int j = i + 1;
            while (j < e && layout.faceOf[j] == layout.faceOf[i] && layout.styleOf[j] == layout.styleOf[i])
                ++j;
            std::string utf8;
            for (int k = i; k < j; ++k)
                AppendUtf8(utf8, layout.chars[k]);
            w += FontLibrary::MeasureWidth(layout.faceOf[i], size, layout.styles[layout.styleOf[i]].bold,
                                           utf8);
            i = j;
        }
        return w;
    }
};

} // namespace

// Keeps the faces and styles chosen by Build and changes only the size. The indexes are not
// checked and must lie within chars; an empty range gives 0.
float TextLayout::MeasureAt(int pixelSize, int begin, int end) const
{
    return Measurer{*this, pixelSize}(begin, end);
}

TextLayout TextLayout::Build(const TextLayoutParams& params)
{
    TextLayout L;
    L.params = params;
    Parsed p = parse(params.text, params.richText, params.bold);
    L.chars = std::move(p.chars);
    L.styleOf = std::move(p.styleOf);
    L.styles = std::move(p.styles);
    L.links = std::move(p.links);
    const int n = static_cast<int>(L.chars.size());

    const std::vector<int>& plain = FontLibrary::Chain(params.family, false);
    const std::vector<int>& bold = FontLibrary::Chain(params.family, true);
    // Line metrics come from the regular chain's first face even when the text is bold.
    L.primaryFace = plain.empty() ? -1 : plain.front();
    L.faceOf.resize(n);
    for (int i = 0; i < n; ++i) {
        const auto& chain = L.styles[L.styleOf[i]].bold ? bold : plain;
        char32_t c = L.chars[i];
        // Each choice may depend on the previous character's face, so the loop has to run from
        // left to right.
        int prev = i > 0 ? L.faceOf[i - 1] : -1;
        int face;
        // Marks stay with their base letter's face; spaces join the run around them.
        if (prev >= 0 &&
            (isSpace(c) || c == '\n' || (IsCombiningMark(c) && FontLibrary::FaceHasGlyph(prev, c))))
            face = prev;
        else
            face = FontLibrary::FaceFor(chain, c);
        // When no face is found for the character, the chain's first face is used; -1 remains only
        // if the chain is empty.
        if (face < 0)
            face = chain.empty() ? -1 : chain.front();
        L.faceOf[i] = face;
    }

    FontLibrary::Metrics m = FontLibrary::GetMetrics(L.primaryFace, params.size);
    L.ascent = static_cast<float>(m.ascent);
    L.fontHeight = static_cast<float>(m.height);
    L.lineStep = m.lineSkip * params.lineSpacing;

    Measurer measure{L, params.size};
    // A width of zero or less turns wrapping off instead of breaking after each character.
    const bool wrap = params.wrap && params.wrapWidth > 0;
    const float maxW = params.wrapWidth;

    // visibleEnd leaves out trailing spaces, which are neither drawn nor counted in the line's
    // width; end includes them, so the characters still belong to a line.
    struct Range {
        int begin, visibleEnd, end;
    };
    std::vector<Range> ranges;
    int pos = 0;
    // The comparison includes n so that text ending in a newline gets a last empty line: "a\n" has
    // n = 2 and yields the ranges [0, 1) and [2, 2).
    while (pos <= n) {
        int paraEnd = pos;
        while (paraEnd < n && L.chars[paraEnd] != '\n')
            ++paraEnd;
        Range line{pos, pos, pos};
        float lineWidth = 0, pendingSpace = 0;
        auto closeLine = [&]() {
            ranges.push_back(line);
            line = {line.end, line.end, line.end};
            lineWidth = pendingSpace = 0;
        };
        int i = pos;
        while (i < paraEnd) {
            // One word: letters up to a space, or a single character of a script without spaces.
            int tb = i, tv = i;
            if (breaksAnywhere(L.chars[tv])) {
                ++tv;
            } else {
                while (tv < paraEnd && !isSpace(L.chars[tv]) && !(tv > tb && breaksAnywhere(L.chars[tv])))
                    ++tv;
            }
            // Needed after a single character of a spaceless script, whose combining marks, such
            // as the kana voicing marks, would otherwise be taken as words of their own.
            while (tv < paraEnd && IsCombiningMark(L.chars[tv]))
                ++tv;
            int te = tv;
            while (te < paraEnd && isSpace(L.chars[te]))
                ++te;
            float w = tv > tb ? measure(tb, tv) : 0;
            float sp = te > tv ? measure(tv, te) : 0;
            bool empty = line.visibleEnd == line.begin;
            // The space before a word counts only if something visible precedes it, and the space
            // after it does not count at all. With maxW 100, lineWidth 60 and pendingSpace 5, a
            // word of 35 fits exactly and one of 36 moves to the next line.
            if (!wrap || (empty ? w <= maxW : lineWidth + pendingSpace + w <= maxW)) {
                lineWidth += (empty ? 0 : pendingSpace) + w;
                if (tv > tb || empty)
                    line.visibleEnd = tv > tb ? tv : line.visibleEnd;
                pendingSpace = sp;
                line.end = te;
            } else if (!empty) {
                // i stays unchanged, so the same word is tried again on an empty line, where it
                // either fits or is split below. That branch cannot be taken twice for one word.
                closeLine();
                line = {tb, tb, tb};
                continue; // the word starts the next line
            } else {
                // A word wider than the line breaks between characters (never before a mark).
                int k = tb;
                while (k < tv) {
                    int next = k + 1;
                    while (next < tv && IsCombiningMark(L.chars[next]))
                        ++next;
                    // The first test gives each line at least one character even if that alone is
                    // too wide, so the loop ends. With letters 10 wide and maxW 25, "abcde"
                    // becomes "ab", "cd", "e".
                    if (k > line.begin && measure(line.begin, next) > maxW) {
                        closeLine();
                        line = {k, k, k};
                    }
                    line.visibleEnd = next;
                    line.end = next;
                    k = next;
                }
                // The last piece stays open for the words that follow, so its width and trailing
                // spaces are set up as for a normal word.
                lineWidth = measure(line.begin, line.visibleEnd);
                line.end = te;
                pendingSpace = sp;
            }
            i = te;
        }
        // Also runs for an empty paragraph, which keeps blank lines. The newline itself is in no
        // range: "ab\ncd" gives [0, 2) and [3, 5).
        ranges.push_back(line);
        pos = paraEnd + 1; // past the newline
    }

    // The loop above produces one empty range for empty text; removing it leaves no lines and a
    // height of 0.
    if (n == 0)
        ranges.clear();
    for (const Range& r : ranges) {
        TextLine line;
        line.firstChar = r.begin;
        line.charCount = r.end - r.begin;
        float x = 0;
        int i = r.begin;
        // Stopping at visibleEnd keeps trailing spaces out of the runs, while charCount above
        // still includes them.
        while (i < r.visibleEnd) {
            int j = i + 1;
            while (j < r.visibleEnd && L.faceOf[j] == L.faceOf[i] && L.styleOf[j] == L.styleOf[i])
                ++j;
            TextRun run;
            run.face = L.faceOf[i];
            run.style = L.styleOf[i];
            run.firstChar = i;
            run.charCount = j - i;
            for (int k = i; k < j; ++k)
                AppendUtf8(run.utf8, L.chars[k]);
            run.x = x;
            run.width = static_cast<float>(
                FontLibrary::MeasureWidth(run.face, params.size, L.styles[run.style].bold, run.utf8));
            x += run.width;
            line.runs.push_back(std::move(run));
            i = j;
        }
        line.width = x;
        L.width = std::max(L.width, x);
        L.lines.push_back(std::move(line));
    }
    // The last line adds its full font height and the others one step each: height 30, step 36 and
    // three lines give 30 + 72 = 102. The empty case is separate because size() - 1 is unsigned
    // and would wrap.
    L.height = L.lines.empty() ? 0 : L.fontHeight + (L.lines.size() - 1) * L.lineStep;
    return L;
}

} // namespace platform
