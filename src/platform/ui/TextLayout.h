// TextLayout: rich-text parsing, per-glyph font choice and line breaking for Text, in canvas units
// at the font's pixel size. Shared with tests; the drawing itself stays in Text.
#pragma once

#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace platform {

struct TextStyle {
    bool bold = false;
    bool underline = false;
    int link = -1; // index into TextLayout::links
    Color color{1, 1, 1, 1};
    bool operator==(const TextStyle&) const = default;
};

struct TextRun {
    int face = -1;
    int style = 0;
    std::string utf8;
    float x = 0; // from the line's start
    float width = 0;
    int firstChar = 0; // index into the visible characters (tags removed)
    int charCount = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;
    int firstChar = 0;
    int charCount = 0; // trailing spaces included
};

struct TextLayoutParams {
    std::string text;
    std::string family;
    int size = 28;
    bool bold = false;
    bool richText = true;
    bool wrap = false;
    float wrapWidth = 0;
    float lineSpacing = 1;
    bool operator==(const TextLayoutParams&) const = default;
};

struct TextLayout {
    TextLayoutParams params;
    std::vector<TextLine> lines;
    std::vector<TextStyle> styles;
    std::vector<std::string> links;
    std::u32string chars;     // the visible characters
    std::vector<int> faceOf;  // per character
    std::vector<int> styleOf; // per character
    int primaryFace = -1;
    float ascent = 0;     // of the primary face
    float fontHeight = 0; // one line's height
    float lineStep = 0;   // baseline to baseline, line spacing applied
    float width = 0;      // widest line
    float height = 0;     // all lines

    static TextLayout Build(const TextLayoutParams& params);
    // Width of visible characters [begin, end) of one line, measured at another pixel size.
    float MeasureAt(int pixelSize, int begin, int end) const;
};

std::u32string DecodeUtf8(const std::string& utf8);
void AppendUtf8(std::string& out, char32_t cp);
bool IsCombiningMark(char32_t cp);

} // namespace platform
