// The loading scene: the game's first scene, shown once per run while start-up completes.
#pragma once

#include <string>

// Builds the "Loading" scene (main registers it with SceneController).
void BuildLoadingScene();
// What the loading scene shows: "loading" (main registers it with TopScreen).
std::string LoadingTopScreen();
