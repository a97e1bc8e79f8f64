// The "Menu" scene.
#pragma once

void RegisterMenuScene();
