// FontLibrary: the fonts behind Text. Faces are found through fontconfig and opened with SDL_ttf
// (which needs no window). A family comes with a fallback chain — the family itself, Noto Sans,
// Noto Sans CJK, Noto Sans Thai, Noto Sans Lao, DejaVu Sans last — and every character is drawn
// with the first face of the chain that has its glyph, so all of the game's languages render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class FontLibrary {
public:
    struct Metrics {
        int ascent = 0;   // baseline to the top of the line, pixels
        int descent = 0;  // negative: baseline to the bottom
        int height = 0;   // ascent - descent
        int lineSkip = 0; // baseline to baseline
    };

    // Faces are small integers; a chain lists them in fallback order (empty when no font exists).
    static const std::vector<int>& Chain(const std::string& family, bool bold);
    // The first face of the chain that provides the character, -1 when none does.
    static int FaceFor(const std::vector<int>& chain, char32_t codepoint);
    static bool FaceHasGlyph(int face, char32_t codepoint);
    // Whether any face of the default chain has the character (so it is no missing-glyph box).
    static bool HasGlyph(char32_t codepoint);

    static std::string FaceFamily(int face);
    static std::string FaceFile(int face);
    static bool FaceIsBold(int face);

    static Metrics GetMetrics(int face, int pixelSize);
    // Advance width of a run of text in one face; `bold` asks for synthetic emboldening when the
    // face has no bold weight of its own.
    static int MeasureWidth(int face, int pixelSize, bool bold, const std::string& utf8);
    // Anti-aliased coverage (0..255) of a run, `width`×`height` rows top to bottom, with the
    // baseline at the face's ascent.
    static bool Render(int face, int pixelSize, bool bold, const std::string& utf8,
                       std::vector<uint8_t>& coverage, int& width, int& height);

    static constexpr const char* DefaultFamily = "Noto Sans";
};

} // namespace platform
