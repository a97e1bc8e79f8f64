// TextBounds: checks what the next frame draws of every visible text against its own box, the
// screen and the masks above it, and saves the screen as a picture when a folder is asked for
// (TAMBREL_SCREENS_DIR), so a person can look at what the check passed.
#pragma once

#include <string>
#include <vector>

namespace screens {

struct Breach {
    std::string path; // the text's object from its canvas, e.g. "Canvas/Header/Player/Name"
    std::string text;
    std::string what; // "past its box by 12 right", "off the screen", "clipped by Canvas/List"
};

// Every breach of the texts the next frame draws: ink (the drawn pixels after wrapping, ellipsis and
// best fit) more than `toleranceUnits` canvas units past the text's box or the screen, or cut by a
// mask, or under an opaque graphic drawn later in its own layer. Rows of a scroll view that are partly
// scrolled out of their viewport are not breaches as long as the viewport lies on the screen; the
// rows wholly in view are checked like any text.
// `checked` counts the texts looked at.
std::vector<Breach> FindBreaches(int windowWidth, int windowHeight, int& checked, float toleranceUnits = 2);

std::string Describe(const std::vector<Breach>& breaches);

// The folder pictures go to (TAMBREL_SCREENS_DIR), empty when none is asked for.
std::string ScreenshotFolder();

} // namespace screens
