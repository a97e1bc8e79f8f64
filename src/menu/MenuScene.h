// The "Menu" scene.
#pragma once

// Builds the "Menu" scene (main registers it with SceneController).
void BuildMenuScene();
