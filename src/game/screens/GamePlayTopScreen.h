// GamePlayTopScreen: the name of what the "GamePlay" scene shows on top, for the run report.
#pragma once

#include <string>

// "continue", "result", "pause", "tap_to_start", "loading" or "game" (main registers it with
// TopScreen).
std::string GamePlayTopScreen();
