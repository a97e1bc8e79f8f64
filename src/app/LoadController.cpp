// LoadController: a one-shot timer owned by the loading scene opens "Menu".
#include "app/LoadController.h"

#include "app/SceneController.h"
#include "Library/Timer.h"

void LoadController::Start()
{
    Library::Timer::PerformWithDelay(delayMenuMs, [](const Library::Timer::EventTimer&) { SceneController::GotoScene("Menu"); },
        1, this);
}
