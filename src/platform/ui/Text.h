// Text: a label. Real font metrics (SDL_ttf through FontLibrary) give its preferred width and
// height; it is drawn from a texture rendered at the window's pixel size and kept until the
// text, the font, the size, the layout width or the window scale changes (colour and alpha are
// vertex tints and cost nothing). Rich text understands <u>…</u>, <b>…</b>, <color=#RRGGBB>…
// </color> and <link="id">…</link>; a click on a link span reports its id. Callers upper-case
// texts themselves.
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold };

class Text : public Graphic {
public:
    std::string text;
    std::string font = "Noto Sans"; // a fontconfig family; the fallback chain covers the rest
    int fontSize = 28;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true; // break lines at the rectangle's width; false lets lines run on
    float lineSpacing = 1;
    bool richText = true;
    // A line that does not wrap and is wider than the rectangle ends in "…" where it still fits
    // (plain texts; rich text is drawn as it is).
    bool ellipsis = false;
    bool resizeTextForBestFit = false; // the largest size in [min, max] that fits the rectangle
    // A rim of this colour and width (canvas units) around every glyph, so the text reads over any
    // background; none while the colour is fully transparent. Baked into the text's texture.
    Color outlineColor{0, 0, 0, 0};
    float outlineWidth = 3;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // A label kept to one line: it shrinks from fontSize down to minSize to fit its box, and a text
    // still too long there ends in "…".
    void FitOneLine(int minSize);

    // Called with the link id when a <link> span is clicked.
    std::vector<std::function<void(const std::string& linkId)>> onLinkClicked;

    // Width of the longest line without wrapping, and the height of all lines wrapped at the
    // rectangle's width (when wrapping), in canvas units.
    float preferredWidth() const;
    float preferredHeight() const;
    // The size drawn with (fontSize, or the best fit).
    int resolvedFontSize() const;
    int lineCount() const;

    // The link id under a screen point (window pixels), empty when none.
    std::string FindLinkAt(Vector2 screenPosition) const;
    // Local position (bottom of the line, x before the character) and line height of the caret
    // before visible character `index` (clamped to the text), for input fields.
    Vector2 CaretPosition(int index, float* lineHeight = nullptr) const;
    int characterCount() const;

    const TextLayout& layout() const;
    // The local rectangle the visible pixels of the last drawn frame cover (glyphs, outline and
    // underline; width 0 before the text is first drawn), so layout checks see what is really drawn.
    Rect drawnInk() const;
    void PopulateMesh(UIMeshBuilder& builder) override;

    // Textures rendered since start-up, so tests and benchmarks can see the cache work.
    static int64_t RenderedTextures();

private:
    struct Placed {
        float left = 0, top = 0; // top-left of the text block in local units
        float hFactor = 0;
    };
    Placed place(const TextLayout& l) const;
    TextLayoutParams params(int size, bool wrapped, float width) const;
    const TextLayout& cached(const TextLayoutParams& p, int slot) const;
    // The drawn layout of `p` cut to `width` with an ellipsis, kept for the same text and width.
    const TextLayout& cutToWidth(const TextLayoutParams& p, float width) const;

    mutable TextLayout layouts[3]; // drawn, preferred width (unwrapped), best-fit probe
    mutable bool layoutValid[3] = {false, false, false};
    mutable TextLayout cut; // the drawn layout of an ellipsis text
    mutable TextLayoutParams cutFrom;
    mutable float cutWidth = -1;
    std::shared_ptr<Texture2D> texture;
    TextLayoutParams textureParams;
    int texturePixelSize = 0;
    int textureOutlinePx = 0;
    Color textureOutlineColor{0, 0, 0, 0};
    float texturePad = 1;
    int textureBaselineTop = 0;
    Rect drawnQuad; // where the texture was last drawn, in local units
};

} // namespace platform
