// GamePlayScene: the "GamePlay" scene builder (one run of one song).
#pragma once

// Registers the scene "GamePlay" with the world.
void RegisterGamePlayScene();
