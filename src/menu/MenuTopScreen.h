// MenuTopScreen: the name of what the "Menu" scene shows on top, for the run report.
#pragma once

#include <string>

// The open tab's name: "songs", "adventure", "leaderboard" or "settings" (main registers it with
// TopScreen).
std::string MenuTopScreen();
