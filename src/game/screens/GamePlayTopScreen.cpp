// GamePlayTopScreen: read from the interface's panels and the run controller's state.
#include "game/screens/GamePlayTopScreen.h"

#include "game/run/GameManager.h"
#include "game/screens/UIManager.h"

using namespace platform;

std::string GamePlayTopScreen()
{
    auto showing = [](const Ref<GameObject>& object) { return object && object->activeInHierarchy(); };
    UIManager* ui = UIManager::Instance;
    GameManager* game = GameManager::Instance;
    if (ui && showing(ui->uiContinue))
        return "continue";
    if (ui && showing(ui->uiComplete))
        return "result";
    if (ui && showing(ui->uiPause))
        return "pause";
    if (game && showing(game->_playgame))
        return "tap_to_start";
    // Between the loading bar and the tap-to-start overlay the course is still being raised.
    if (!game || !game->isStartGame || (ui && showing(ui->_loading)))
        return "loading";
    return "game";
}
