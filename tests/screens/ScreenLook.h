// ScreenLook: one language at one window shape for the screen tests: the window size given to the
// canvas, input and device, the language table, a hidden window when pictures are asked for, and
// the check of a screen (its text bounds, then its picture).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace screens {

struct Look {
    std::string language; // an app language code, or "longest": every key's longest translation
    int width = 720;
    int height = 1280;
};

std::string NameOf(const Look& look); // "ja_720x1280"
inline void PrintTo(const Look& look, std::ostream* out)
{
    *out << NameOf(look);
}

// The five languages the screens are looked at in, and the fifteen the game ships.
const std::vector<std::string>& CheckedLanguages();
const std::vector<std::string>& AllLanguages();

// The checked languages and the longest translations, at one window shape.
std::vector<Look> LooksAt(int width, int height);
struct LookName {
    template <typename Info> std::string operator()(const Info& info) const { return NameOf(info.param); }
};

// A language table of every key in its longest translation among the fifteen (the widest when
// drawn), so one pass shows each label with the longest text it can get.
void UseLongestTranslations();

class ScreenLook {
public:
    // Sets the window shape and the language; opens a hidden window when pictures are asked for.
    void Apply(const Look& look);
    // Re-applies the language table after something loaded another (the stores' own language).
    void ApplyLanguage() const;
    // Checks the screen on display as "screen"; saves its picture when asked for.
    void Check(const std::string& screen) const;
    void Close();

private:
    Look look;
    bool windowOpen = false;
};

} // namespace screens
