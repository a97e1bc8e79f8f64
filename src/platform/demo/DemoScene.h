// DemoScene: the engine's showcase ("Demo"): lit shapes over the sky gradient with particles,
// and a UI panel with a 100-row scrolling list, a slider, a toggle, a text field and the name of
// every app language in its own script. It is also the windowed smoke test's picture.
#pragma once

#include "platform/core/Math.h"

namespace platform {

void RegisterDemoScene();
void BuildDemoScene();

// Where the showcase puts things, for checks on its screenshot (canvas units on the 720×1280
// reference, origin bottom left).
struct DemoLayout {
    static constexpr Color skyTop{0.16f, 0.36f, 0.78f, 1};
    static constexpr Color skyBottom{0.98f, 0.70f, 0.48f, 1};
    static constexpr Color panelColor{0.11f, 0.12f, 0.18f, 1};
    static constexpr Color titleColor{0.95f, 0.45f, 0.25f, 1};
    // The panel's rectangle; the title bar is its top 56 units.
    static constexpr float panelX = 20, panelY = 60, panelWidth = 680, panelHeight = 880;
    static constexpr float titleHeight = 56;
};

} // namespace platform
