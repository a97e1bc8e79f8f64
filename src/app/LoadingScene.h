// The loading scene: the game's first scene, shown once per run while start-up completes.
#pragma once

// Builds the "Loading" scene (main registers it with SceneController).
void BuildLoadingScene();
