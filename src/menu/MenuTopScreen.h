// MenuTopScreen: the name of what the "Menu" scene shows on top, for the run report.
#pragma once

#include <string>

// "list_rank" while the song ranking screen is open, else the open tab's name: "songs", "adventure",
// "leaderboard" or "settings" (main registers it with TopScreen).
std::string MenuTopScreen();
