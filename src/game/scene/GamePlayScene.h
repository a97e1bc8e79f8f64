// GamePlayScene: the "GamePlay" scene builder (one run of one song).
#pragma once

// Builds the "GamePlay" scene (main registers it with SceneController).
void BuildGamePlayScene();
