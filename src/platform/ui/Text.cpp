// Text: layout caching, best fit, rasterising the lines into one texture, link and caret lookups.
#include "platform/ui/Text.h"

#include "platform/core/GameObject.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FontLibrary.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Shared by all Text objects; PopulateMesh raises it only when it rasterises, not when it reuses a
// texture.
int64_t renderedTextures = 0;

// The share of the free width that goes to the left of a line: 0 left, 0.5 centred, 1 right.
float hFactorOf(TextAnchor a)
{
    switch (a) {
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
        return 0.5f;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
        return 1;
    default:
        return 0;
    }
}

// 0: top, 0.5: middle, 1: bottom.
float vFactorOf(TextAnchor a)
{
    switch (a) {
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
        return 0.5f;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
        return 1;
    default:
        return 0;
    }
}

// Lays a rim of `color` under the glyphs of `texture`: the glyphs' coverage grown by a disc of
// `radius` pixels, with the glyphs drawn over it. The disc is taken row by row: a running maximum
// along each row for every half-width the disc has, then the maximum of those over its rows, so the
// cost grows with the radius and not with its square (the HUD's score is rendered again at every
// point it gains).
void addOutline(Texture2D& texture, int radius, const Color& color)
{
    // The rim cannot grow past the texture's edge, so the caller must leave at least `radius`
    // blank pixels around the glyphs.
    const int w = texture.width, h = texture.height;
    const size_t n = static_cast<size_t>(w) * h;
    // rows[k][i]: the coverage's maximum within k pixels left or right of pixel i.
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(radius) + 1, std::vector<uint8_t>(n));
    // The coverage is copied first because the last loop overwrites alpha in place; reading it
    // there would let finished rim pixels spread further.
    for (size_t i = 0; i < n; ++i)
        rows[0][i] = texture.rgba[i * 4 + 3];
    for (int k = 1; k <= radius; ++k) {
        const std::vector<uint8_t>& g = rows[0];
        const std::vector<uint8_t>& prev = rows[static_cast<size_t>(k - 1)];
        std::vector<uint8_t>& cur = rows[static_cast<size_t>(k)];
        for (int y = 0; y < h; ++y) {
            const size_t row = static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x) {
                // The row for k-1 already covers the nearer pixels, so only the two at distance k
                // are compared.
                uint8_t m = prev[row + x];
                if (x - k >= 0)
                    m = std::max(m, g[row + x - k]);
                if (x + k < w)
                    m = std::max(m, g[row + x + k]);
                cur[row + x] = m;
            }
        }
    }
    std::vector<int> halfWidth(static_cast<size_t>(2 * radius + 1));
    // The extra half pixel rounds the disc. For radius 2 the reach is 2.5 and the half-widths for
    // dy -2 to 2 are 1, 2, 2, 2, 1.
    const float reach = radius + 0.5f;
    for (int dy = -radius; dy <= radius; ++dy)
        halfWidth[static_cast<size_t>(dy + radius)] =
            std::min(radius, static_cast<int>(std::sqrt(reach * reach - static_cast<float>(dy * dy))));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t rim = 0;
            for (int dy = -radius; dy <= radius && rim < 255; ++dy) {
                const int sy = y + dy;
                if (sy < 0 || sy >= h)
                    continue;
                rim = std::max(rim, rows[static_cast<size_t>(halfWidth[static_cast<size_t>(dy + radius)])]
                                        [static_cast<size_t>(sy) * w + x]);
            }
            uint8_t* px = &texture.rgba[(static_cast<size_t>(y) * w + x) * 4];
            const float ga = px[3] / 255.0f;
            // The rim fills only what the glyph leaves open: full coverage gives 0 here and the
            // pixel keeps its colour, while half coverage over a solid rim ends up opaque with the
            // two colours mixed evenly.
            const float oa = rim / 255.0f * color.a * (1 - ga);
            const float a = ga + oa;
            if (a <= 0)
                continue;
            for (int c = 0; c < 3; ++c) {
                const float under = c == 0 ? color.r : c == 1 ? color.g : color.b;
                px[c] = static_cast<uint8_t>(std::lround((px[c] / 255.0f * ga + under * oa) / a * 255));
            }
            px[3] = static_cast<uint8_t>(std::lround(a * 255));
        }
}

} // namespace

int64_t Text::RenderedTextures()
{
    return renderedTextures;
}

TextLayoutParams Text::params(int size, bool wrapped, float width) const
{
    TextLayoutParams p;
    p.text = text;
    p.family = font;
    p.size = std::max(1, size);
    p.bold = fontStyle == FontStyle::Bold;
    p.richText = richText;
    p.wrap = wrapped;
    // Zero when not wrapping, so resizing the rectangle does not change the parameters of an
    // unwrapped text and its cached layout stays valid.
    p.wrapWidth = wrapped ? width : 0;
    p.lineSpacing = lineSpacing;
    return p;
}

// Slot 0 holds the drawn layout, slot 1 the preferred width, slot 2 the best-fit trials. The
// returned reference is into the slot, so a later call with other parameters for the same slot
// changes what it shows.
const TextLayout& Text::cached(const TextLayoutParams& p, int slot) const
{
    if (!layoutValid[slot] || !(layouts[slot].params == p)) {
        layouts[slot] = TextLayout::Build(p);
        layoutValid[slot] = true;
    }
    return layouts[slot];
}

void Text::FitOneLine(int minSize)
{
    wrap = false;
    ellipsis = true;
    resizeTextForBestFit = true;
    // Keeps the range in order: with fontSize 20 a minSize of 24 becomes 20. The range is taken
    // from fontSize now and does not follow later changes to it.
    resizeTextMinSize = std::min(minSize, fontSize);
    resizeTextMaxSize = fontSize;
}

int Text::resolvedFontSize() const
{
    if (!resizeTextForBestFit)
        return fontSize;
    Rect r = rectTransform().rect();
    int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize);
    auto fits = [&](int s) {
        // Trials go to slot 2 so that the search does not throw away the drawn layout in slot 0.
        const TextLayout& l = cached(params(s, wrap, r.width), 2);
        return l.height <= r.height && (wrap || l.width <= r.width);
    };
    // The drawn layout usually already holds the answer from the last frame.
    if (layoutValid[0] && layouts[0].params == params(layouts[0].params.size, wrap, r.width)) {
        // The old size still stands if it fits and the next one up does not, which takes two
        // trials instead of a whole search.
        int s = layouts[0].params.size;
        if (s >= lo && s <= hi && fits(s) && (s == hi || !fits(s + 1)))
            return s;
    }
    while (lo < hi) {
        // Rounded up so the range always shrinks: with lo 10 and hi 11, rounding down would try 10
        // for ever. If no size fits, the result is the minimum, and the text overflows.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

const TextLayout& Text::layout() const
{
    Rect r = rectTransform().rect();
    const TextLayoutParams p = params(resolvedFontSize(), wrap, r.width);
    // The cut counts raw characters and could split a tag, so rich text containing '<' is laid out
    // whole.
    const bool plain = !richText || p.text.find('<') == std::string::npos;
    if (ellipsis && !wrap && plain && r.width > 0)
        return cutToWidth(p, r.width);
    return cached(p, 0);
}

const TextLayout& Text::cutToWidth(const TextLayoutParams& p, float width) const
{
    // The width is compared separately because the parameters of an unwrapped text do not contain
    // it. cutFrom keeps the full text, since the cut layout's own parameters may hold the
    // shortened one.
    if (cutWidth == width && cutFrom == p)
        return cut;
    cut = TextLayout::Build(p);
    cutFrom = p;
    cutWidth = width;
    if (cut.width <= width)
        return cut;
    // The most characters that fit before the ellipsis, never parting a mark from its letter.
    const std::u32string chars = DecodeUtf8(p.text);
    auto prefix = [&](size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i)
            AppendUtf8(out, chars[i]);
        // Spaces before the cut are dropped so the ellipsis follows the last letter: "Hello "
        // becomes "Hello…".
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out + "\u2026";
    };
    auto boundary = [&](size_t count) {
        // Moves forward, not back, so a letter that is kept keeps all its marks.
        while (count < chars.size() && IsCombiningMark(chars[count]))
            ++count;
        return count;
    };
    // Searches for the largest count whose prefix fits. Zero is never tried, so in a very narrow
    // rectangle the ellipsis may stand alone and still be too wide.
    size_t lo = 0, hi = chars.size();
    TextLayoutParams probe = p;
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        probe.text = prefix(boundary(mid));
        if (TextLayout::Build(probe).width <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    probe.text = prefix(boundary(lo));
    cut = TextLayout::Build(probe);
    return cut;
}

float Text::preferredWidth() const
{
    // Measured at fontSize without wrapping, so neither best fit nor the rectangle's present width
    // affects the result.
    return cached(params(fontSize, false, 0), 1).width;
}

float Text::preferredHeight() const
{
    Rect r = rectTransform().rect();
    // Without best fit these are the parameters layout() uses, so slot 0 is shared; with it the
    // drawn size may differ, and slot 2 keeps the two from evicting each other.
    return cached(params(fontSize, wrap, r.width), resizeTextForBestFit ? 2 : 0).height;
}

int Text::lineCount() const
{
    return static_cast<int>(layout().lines.size());
}
int Text::characterCount() const
{
    return static_cast<int>(layout().chars.size());
}

Text::Placed Text::place(const TextLayout& l) const
{
    Rect r = rectTransform().rect();
    Placed p;
    p.hFactor = hFactorOf(alignment);
    // An empty text counts as one line high, so the caret of an empty field sits where the first
    // line will appear.
    float blockH = l.lines.empty() ? l.fontHeight : l.height;
    // For example, a centred block 80 wide in a rectangle from x -100 with width 200 starts at
    // -100 + 120 * 0.5 = -40.
    p.left = r.x + (r.width - l.width) * p.hFactor;
    p.top = r.yMax() - (r.height - blockH) * vFactorOf(alignment);
    return p;
}

std::string Text::FindLinkAt(Vector2 screen) const
{
    const TextLayout& l = layout();
    if (l.links.empty())
        return {};
    Vector2 local = rectTransform().ScreenToLocal(screen);
    Placed p = place(l);
    for (size_t i = 0; i < l.lines.size(); ++i) {
        const TextLine& line = l.lines[i];
        float lineLeft = p.left + (l.width - line.width) * p.hFactor;
        float lineTop = p.top - i * l.lineStep;
        for (const TextRun& run : line.runs) {
            int link = l.styles[run.style].link;
            if (link < 0)
                continue;
            // y grows upwards, so the box starts one line step below the line's top. Boxes of
            // neighbouring lines meet, leaving no dead strip between them.
            Rect box{lineLeft + run.x, lineTop - l.lineStep, run.width, l.lineStep};
            if (box.Contains(local))
                return l.links[link];
        }
    }
    return {};
}

Vector2 Text::CaretPosition(int index, float* lineHeight) const
{
    const TextLayout& l = layout();
    Placed p = place(l);
    if (lineHeight)
        *lineHeight = l.fontHeight;
    if (l.lines.empty())
        return {p.left, p.top - l.fontHeight};
    index = std::clamp(index, 0, static_cast<int>(l.chars.size()));
    size_t li = 0;
    // An index equal to the next line's first character belongs to that next line: if it starts at
    // 12, index 11 stays above and 12 moves down.
    while (li + 1 < l.lines.size() && index >= l.lines[li + 1].firstChar)
        ++li;
    const TextLine& line = l.lines[li];
    float x = l.MeasureAt(l.params.size, line.firstChar, index);
    float lineLeft = p.left + (l.width - line.width) * p.hFactor;
    // The point returned is the caret's lower end; its upper end is lineHeight above.
    return {lineLeft + x, p.top - li * l.lineStep - l.fontHeight};
}

void Text::PopulateMesh(UIMeshBuilder& b)
{
    const TextLayout& l = layout();
    if (l.lines.empty() || l.primaryFace < 0)
        return;
    float k = Canvas::currentPixelScale();
    int px = std::max(1, static_cast<int>(std::lround(l.params.size * k)));
    // Glyphs are rasterised at a whole pixel size: size 15 at scale 1.5 is 22.5, rounded to 23, so
    // k becomes about 1.533. Using the old k below would stretch the texture.
    k = static_cast<float>(px) / l.params.size; // the scale the texture really has
    const int outlinePx =
        outlineColor.a > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * k))) : 0;
    const int pad = 1 + outlinePx;

    // The texture is reused while these inputs stay the same. `color` is not among them because it
    // only tints the quad's vertices, so fading a text does not rasterise it again.
    if (!texture || !(textureParams == l.params) || texturePixelSize != px || textureOutlinePx != outlinePx ||
        !(textureOutlineColor == outlineColor)) {
        FontLibrary::Metrics m = FontLibrary::GetMetrics(l.primaryFace, px);
        float step = m.lineSkip * l.params.lineSpacing;
        std::vector<std::vector<int>> runWidths(l.lines.size());
        std::vector<int> lineWidths(l.lines.size(), 0);
        int maxLine = 0;
        for (size_t i = 0; i < l.lines.size(); ++i) {
            for (const TextRun& run : l.lines[i].runs) {
                // Widths are measured at the pixel size, not scaled up from the layout, so that
                // runs join exactly in the texture.
                int w = FontLibrary::MeasureWidth(run.face, px, l.styles[run.style].bold, run.utf8);
                runWidths[i].push_back(w);
                lineWidths[i] += w;
            }
            maxLine = std::max(maxLine, lineWidths[i]);
        }
        int W = maxLine + 2 * pad;
        // The first line takes the full font height and each further one adds a step: height 20,
        // step 24, three lines and pad 1 give 20 + 48 + 2 = 70.
        int H = static_cast<int>(std::ceil(m.height + (l.lines.size() - 1) * step)) + 2 * pad;
        if (!texture)
            texture = std::make_shared<Texture2D>();
        texture->width = std::max(1, W);
        texture->height = std::max(1, H);
        texture->rgba.assign(static_cast<size_t>(texture->width) * texture->height * 4, 0);
        float hf = hFactorOf(alignment);
        std::vector<uint8_t> cov;
        auto plot = [&](int x, int y, uint8_t alpha, const Color& c) {
            if (x < 0 || y < 0 || x >= texture->width || y >= texture->height || alpha == 0)
                return;
            uint8_t* px4 = &texture->rgba[(static_cast<size_t>(y) * texture->width + x) * 4];
            uint8_t a = static_cast<uint8_t>(alpha * c.a);
            // Where glyphs overlap, the stronger coverage stays, so the faint edge of one does not
            // eat into its neighbour.
            if (a < px4[3])
                return;
            px4[0] = static_cast<uint8_t>(c.r * 255);
            px4[1] = static_cast<uint8_t>(c.g * 255);
            px4[2] = static_cast<uint8_t>(c.b * 255);
            px4[3] = a;
        };
        for (size_t i = 0; i < l.lines.size(); ++i) {
            // Each line is rounded from its own exact offset so errors do not add up: a step of
            // 10.4 gives 0, 10, 21, 31.
            int top = pad + static_cast<int>(std::lround(i * step));
            int baseline = top + m.ascent;
            int x = pad + static_cast<int>(std::lround((maxLine - lineWidths[i]) * hf));
            const auto& runs = l.lines[i].runs;
            for (size_t r = 0; r < runs.size(); ++r) {
                const TextStyle& style = l.styles[runs[r].style];
                int w = 0, h = 0;
                if (FontLibrary::Render(runs[r].face, px, style.bold, runs[r].utf8, cov, w, h)) {
                    // A run may use another face with a different ascent; its bitmap is shifted so
                    // that all runs share the line's baseline.
                    int y0 = baseline - FontLibrary::GetMetrics(runs[r].face, px).ascent;
                    for (int yy = 0; yy < h; ++yy)
                        for (int xx = 0; xx < w; ++xx)
                            plot(x + xx, y0 + yy, cov[static_cast<size_t>(yy) * w + xx], style.color);
                }
                if (style.underline) {
                    int thickness = std::max(1, static_cast<int>(std::lround(px / 16.0)));
                    int uy = baseline + std::max(1, static_cast<int>(std::lround(px / 10.0)));
                    for (int t = 0; t < thickness; ++t)
                        for (int xx = 0; xx < runWidths[i][r]; ++xx)
                            plot(x + xx, uy + t, 255, style.color);
                }
                x += runWidths[i][r];
            }
        }
        // Done after all runs are plotted, so the rim of one glyph lies under its neighbours and
        // underlines get a rim too.
        if (outlinePx > 0)
            addOutline(*texture, outlinePx, outlineColor);
        texture->MarkChanged();
        textureParams = l.params;
        texturePixelSize = px;
        textureOutlinePx = outlinePx;
        textureOutlineColor = outlineColor;
        ++renderedTextures;
    }

    // The quad keeps one texel a window pixel; the block is aligned inside the rectangle.
    Rect r = rectTransform().rect();
    float qw = texture->width / k, qh = texture->height / k;
    // The padding is left out of the alignment and added back outside the block. With k 2, pad 1
    // and a texture 102 wide, the block is 50 wide; centred in a width of 100 it starts at 25 and
    // the quad at 24.5.
    float blockW = qw - 2 * pad / k, blockH = qh - 2 * pad / k;
    float left = r.x + (r.width - blockW) * hFactorOf(alignment) - pad / k;
    float top = r.yMax() - (r.height - blockH) * vFactorOf(alignment) + pad / k;
    drawnQuad = {left, top - qh, qw, qh};
    b.SetTexture(texture);
    // Texture row 0 is the top line, so the quad's bottom-left corner takes v = 1.
    b.AddQuad({left, top - qh}, {left + qw, top}, {0, 1}, {1, 0}, color);
}

Rect Text::drawnInk() const
{
    if (!texture || drawnQuad.width <= 0)
        return {};
    // Faint anti-aliasing fringes do not count as ink.
    constexpr uint8_t kInk = 48;
    int x0 = texture->width, y0 = texture->height, x1 = -1, y1 = -1;
    for (int y = 0; y < texture->height; ++y)
        for (int x = 0; x < texture->width; ++x)
            if (texture->rgba[(static_cast<size_t>(y) * texture->width + x) * 4 + 3] >= kInk) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return {};
    const float sx = drawnQuad.width / texture->width, sy = drawnQuad.height / texture->height;
    // Rows count down while local y goes up, hence the subtraction from yMax. The last column and
    // row are inclusive, so 1 is added: columns 3 to 7 are five texels wide.
    return {drawnQuad.x + x0 * sx, drawnQuad.yMax() - (y1 + 1) * sy, (x1 + 1 - x0) * sx, (y1 + 1 - y0) * sy};
}

} // namespace platform
