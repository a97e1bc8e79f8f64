// LoadController: a one-shot timer owned by the loading scene opens "Menu".
#include "app/startup/LoadController.h"

#include "Library/Timer.h"
#include "app/scene/SceneController.h"

void LoadController::Start()
{
    Library::Timer::PerformWithDelay(delayMenuMs, [](const Library::Timer::EventTimer&) { SceneController::GotoScene("Menu"); },
        1, this);
}
