// FontLibrary: fontconfig lookups, the per-family fallback chains and the SDL_ttf font cache.
#include "platform/ui/FontLibrary.h"

#include "platform/core/Log.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>

namespace platform {

namespace {

// Finds font files through fontconfig and measures and renders text from them through SDL_ttf.
// Chain turns a family and weight into an ordered list of face indices, FaceFor picks the first
// face in it that has a character, and GetMetrics, MeasureWidth and Render take that index. Faces,
// opened fonts, glyph answers and chains are kept in one Library until exit, so an index stays
// valid once handed out. The Library is reached through L, which starts SDL_ttf on demand.
struct Face {
    std::string file;
    int index = 0;
    std::string family;
    bool bold = false;
    std::map<std::pair<int, bool>, TTF_Font*> sized; // (pixel size, synthetic bold) → font
    // Keeps misses as well as hits, so a character is looked up once per face.
    std::map<char32_t, bool> glyphs;
    TTF_Font* probe = nullptr; // a small instance kept for glyph queries
};

struct Library {
    bool ttfReady = false;
    bool warned = false;
    // Chains and callers hold indices into this vector, so faces may be appended but not removed
    // or reordered.
    std::vector<std::unique_ptr<Face>> faces;
    std::map<std::pair<std::string, bool>, std::vector<int>> chains;

    // Fonts are closed before TTF_Quit, because closing them needs the library still running.
    ~Library()
    {
        for (auto& f : faces) {
            for (auto& [key, font] : f->sized)
                TTF_CloseFont(font);
            if (f->probe)
                TTF_CloseFont(f->probe);
        }
        if (ttfReady)
            TTF_Quit();
    }
};

Library& L()
{
    static Library lib;
    // A failed start is tried again on the next call but logged once. The warned flag is shared
    // with the missing-font message in Chain, so only the first of the two is written.
    if (!lib.ttfReady) {
        if (TTF_Init() == 0)
            lib.ttfReady = true;
        else if (!lib.warned) {
            lib.warned = true;
            Log::Write(std::string("Text: SDL_ttf could not start: ") + TTF_GetError());
        }
    }
    return lib;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The face fontconfig picks for a family and weight; -1 when it has none, or when `exact` and
// the match is a different family (fontconfig always answers with something).
int lookup(const std::string& family, bool bold, bool exact)
{
    Library& lib = L();
    // Initialised on the first lookup only; a failure is remembered and later lookups return -1 as
    // well.
    static bool fcReady = FcInit() == FcTrue;
    if (!fcReady)
        return -1;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must come before FcFontMatch: they apply the configured rules and fill in
    // the properties left unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return -1;

    int found = -1;
    FcChar8* file = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        bool familyMatches = false;
        std::string firstFamily;
        FcChar8* fam = nullptr;
        // A font can carry several family names, for example in different languages. A match on
        // one of them is enough, while the first becomes the reported family.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            std::string f = reinterpret_cast<const char*>(fam);
            if (i == 0)
                firstFamily = f;
            if (lower(f) == lower(family))
                familyMatches = true;
        }
        if (familyMatches || !exact) {
            std::string path = reinterpret_cast<const char*>(file);
            // File and index together identify a face, since a collection file holds several.
            // Requests that resolve to the same face share its entry and its cached fonts.
            for (size_t i = 0; i < lib.faces.size(); ++i)
                if (lib.faces[i]->file == path && lib.faces[i]->index == index)
                    found = static_cast<int>(i);
            if (found < 0) {
                auto face = std::make_unique<Face>();
                face->file = path;
                face->index = index;
                face->family = firstFamily;
                // Records the weight that was found, not the one requested. A bold request
                // answered with a regular face stays false here, so MeasureWidth and Render
                // embolden it.
                face->bold = weight >= FC_WEIGHT_DEMIBOLD;
                lib.faces.push_back(std::move(face));
                found = static_cast<int>(lib.faces.size() - 1);
            }
        }
    }
    // The file and family strings belong to the match, so it is freed only after they have been
    // copied.
    FcPatternDestroy(match);
    return found;
}

TTF_Font* fontAt(int faceIndex, int px, bool syntheticBold)
{
    Library& lib = L();
    if (!lib.ttfReady || faceIndex < 0 || faceIndex >= static_cast<int>(lib.faces.size()))
        return nullptr;
    Face& face = *lib.faces[faceIndex];
    // Clamped before the key is built, so out-of-range sizes share one entry: 0 and -5 both use
    // size 1.
    px = std::clamp(px, 1, 1000);
    auto key = std::make_pair(px, syntheticBold);
    if (auto it = face.sized.find(key); it != face.sized.end())
        return it->second;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), px, face.index);
    if (font) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (syntheticBold)
            TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    } else {
        Log::Write("Text: cannot open font " + face.file + ": " + TTF_GetError());
    }
    // A failed open is stored as null, so the same file and size are not tried and logged again on
    // every call.
    face.sized[key] = font;
    return font;
}

const std::vector<int>& defaultChain()
{
    return FontLibrary::Chain(FontLibrary::DefaultFamily, false);
}

} // namespace

const std::vector<int>& FontLibrary::Chain(const std::string& family, bool bold)
{
    Library& lib = L();
    // The lower-cased key lets "Noto Sans" and "noto sans" share a chain.
    auto key = std::make_pair(lower(family), bold);
    if (auto it = lib.chains.find(key); it != lib.chains.end())
        return it->second;
    std::vector<int> chain;
    // Drops failed lookups and duplicates: asking for Noto Sans finds the same face again as the
    // first fallback, and it is listed once.
    auto add = [&](int face) {
        if (face >= 0 && std::find(chain.begin(), chain.end(), face) == chain.end())
            chain.push_back(face);
    };
    // The requested family accepts whatever fontconfig offers, so the chain has a first face even
    // for an unknown name; the fallbacks below must match exactly.
    add(lookup(family.empty() ? DefaultFamily : family, bold, false));
    for (const char* fallback :
         {"Noto Sans", "Noto Sans CJK JP", "Noto Sans Thai", "Noto Sans Lao", "DejaVu Sans"})
        add(lookup(fallback, bold, true));
    if (chain.empty() && !lib.warned) {
        lib.warned = true;
        Log::Write("Text: no font found through fontconfig; install fonts-noto-core and fonts-dejavu-core");
    }
    // Map elements do not move, so the returned reference outlasts later insertions. An empty
    // chain is cached too.
    return lib.chains.emplace(key, std::move(chain)).first->second;
}

bool FontLibrary::FaceHasGlyph(int faceIndex, char32_t cp)
{
    Library& lib = L();
    if (!lib.ttfReady || faceIndex < 0 || faceIndex >= static_cast<int>(lib.faces.size()))
        return false;
    Face& face = *lib.faces[faceIndex];
    if (auto it = face.glyphs.find(cp); it != face.glyphs.end())
        return it->second;
    // Separate from the sized fonts, since which characters a face has does not depend on the
    // drawing size.
    if (!face.probe)
        face.probe = TTF_OpenFontIndex(face.file.c_str(), 12, face.index);
    bool has = face.probe && TTF_GlyphIsProvided32(face.probe, cp) != 0;
    face.glyphs[cp] = has;
    return has;
}

// Chain order decides between faces that both have the character; -1 means none has it.
int FontLibrary::FaceFor(const std::vector<int>& chain, char32_t cp)
{
    for (int face : chain)
        if (FaceHasGlyph(face, cp))
            return face;
    return -1;
}

bool FontLibrary::HasGlyph(char32_t cp)
{
    return FaceFor(defaultChain(), cp) >= 0;
}

std::string FontLibrary::FaceFamily(int face)
{
    Library& lib = L();
    return face >= 0 && face < static_cast<int>(lib.faces.size()) ? lib.faces[face]->family : std::string();
}

std::string FontLibrary::FaceFile(int face)
{
    Library& lib = L();
    return face >= 0 && face < static_cast<int>(lib.faces.size()) ? lib.faces[face]->file : std::string();
}

bool FontLibrary::FaceIsBold(int face)
{
    Library& lib = L();
    return face >= 0 && face < static_cast<int>(lib.faces.size()) && lib.faces[face]->bold;
}

FontLibrary::Metrics FontLibrary::GetMetrics(int face, int px)
{
    Metrics m;
    // Without a font, the default-constructed Metrics are returned.
    if (TTF_Font* f = fontAt(face, px, false)) {
        m.ascent = TTF_FontAscent(f);
        m.descent = TTF_FontDescent(f);
        m.height = TTF_FontHeight(f);
        m.lineSkip = TTF_FontLineSkip(f);
    }
    return m;
}

int FontLibrary::MeasureWidth(int face, int px, bool bold, const std::string& utf8)
{
    if (utf8.empty())
        return 0;
    // Bold is synthesised only for a face that is not bold already, or its strokes would be
    // thickened twice. Render uses the same rule, so measured and drawn widths come from the same
    // font.
    TTF_Font* f = fontAt(face, px, bold && !FaceIsBold(face));
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, utf8.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

bool FontLibrary::Render(int face, int px, bool bold, const std::string& utf8, std::vector<uint8_t>& coverage,
                         int& width, int& height)
{
    // Cleared before the first early return, so a failure leaves an empty image and no old data.
    width = height = 0;
    coverage.clear();
    TTF_Font* f = fontAt(face, px, bold && !FaceIsBold(face));
    if (!f || utf8.empty())
        return false;
    // Drawn in white because only the alpha is kept; the caller gets one coverage byte per pixel.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s)
        return false;
    // A surface already in this format is used as it is. Otherwise there are two surfaces, and
    // both must be freed below.
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        SDL_FreeSurface(s);
        return false;
    }
    width = argb->w;
    height = argb->h;
    coverage.resize(static_cast<size_t>(width) * height);
    SDL_LockSurface(argb);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, in bytes, as it may be larger than four times the width; the
        // output has no such padding.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        // Alpha is the top byte of an ARGB8888 pixel: 0x80FFFFFF gives a coverage of 128.
        for (int x = 0; x < width; ++x)
            coverage[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(row[x] >> 24);
    }
    SDL_UnlockSurface(argb);
    if (argb != s)
        SDL_FreeSurface(argb);
    SDL_FreeSurface(s);
    return true;
}

} // namespace platform
