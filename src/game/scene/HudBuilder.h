// HudBuilder: builds the game scene's interface under the scene's canvas: the HUD (score, progress
// bar, star slots and flying icons, combo banner, hold counter, pause button, FPS counter), the
// panel group (result, pause, continue), the loading panel and the tap-to-start overlay, with
// UIManager, ComboText, ScoreText, HoldScreenText and frameCount attached and their scene values set.
//
// The buttons reach GameManager::Instance and UIManager::Instance when they are clicked: the
// tap-to-start overlay calls GameManager::StartGame, the pause button PauseGame, the pause panel's
// resume ResumeGame and its home UIManager::Home; the result panel's Next, Replay and Home and the
// continue panel's DiamondButton, AdButton and NoThanks call the UIManager methods of those names
// (onSaveMeByDiamond, onSaveMeByAds, onCloseSaveMe).
#pragma once

#include <vector>

namespace platform {
class Button;
class GameObject;
class Slider;
class Text;
class Transform;
} // namespace platform
class UIManager;
class frameCount;

struct HudObjects {
    UIManager* uiManager = nullptr;              // on the canvas object; set its `Player` to the piece
    platform::GameObject* displayGame = nullptr; // `_displayGame`, hidden until the course is built
    platform::GameObject* loading = nullptr;     // `_loading`, shown; "LoadingBar", "LoadingBar/TextPercent"
    platform::GameObject* playgame = nullptr;    // `_playgame`, hidden; child 0 is the pulsing label
    platform::GameObject* uiPanel = nullptr;     // `_uiPanel`, hidden; children 0 result, 1 pause, 2 continue
    platform::GameObject* btnPause = nullptr;    // `PlayerJump::btnPause`, hidden until the run moves
    platform::GameObject* comboText = nullptr;   // the combo banner (meteors fly to it)
    platform::GameObject* countdown = nullptr;   // the way back's badge, hidden; child "Number"
    platform::Text* countdownNumber = nullptr;
    platform::Slider* barLoading = nullptr;
    platform::Text* percentText = nullptr;
    frameCount* fps = nullptr;
};

// `canvas` is the transform of an object carrying a root Canvas (720×1280 reference).
HudObjects BuildHud(platform::Transform* canvas);
