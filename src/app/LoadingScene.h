// The loading scene: the game's first scene, shown once per run while start-up completes.
#pragma once

void RegisterLoadingScene();
