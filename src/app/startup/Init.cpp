// Init: the start-up steps in their fixed order; each reports through its own module.
#include "app/startup/Init.h"

#include "Library/Timer.h"
#include "Library/WebService.h"
#include "app/mysongs/MySongs.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/services/AdsController.h"
#include "app/services/Analytics.h"
#include "app/services/FacebookConnect.h"
#include "app/services/NetworkController.h"
#include "app/services/Notification.h"
#include "app/services/UserController.h"
#include "app/store/FullScreen.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "platform/App.h"
#include "platform/device/Device.h"

int Init::QualityLevelForMemory(int megabytes)
{
    if (megabytes > 4096)
        return 3;
    if (megabytes > 3072)
        return 2;
    if (megabytes > 1536)
        return 1;
    return 0;
}

void Init::Resolution()
{
    // Vsync stays with the window; the loop paces itself to 60 frames a second.
    platform::App::SetTargetFrameRate(60);
    // The renderer draws every level alike for now; the chosen level is kept for the settings.
    qualityLevel = QualityLevelForMemory(platform::Device::SystemMemorySize());
}

void Init::LoadStores()
{
    if (!Stored::isLoad)
        Stored::Load();
    Stored::CopyDataFiles();
    LevelData::Load();
    LevelDataAdventure::Load();
}

void Init::Awake()
{
    Resolution();
    Language::Init();
    Stored::Load();
    FullScreen::Apply();
}

void Init::Start()
{
    Analytics::Init();
    Notification::Init();
    AdsController::Init();
    FacebookConnect::Init();
    LoadStores(); // the stored data was loaded on creation; the catalogues and progress now
    MySongs::Scan();
    Library::WebService::Init();
    NetworkController::requestDataStateFromServer();
    // Without an owner the timer runs on the routine runner, so it outlives the loading scene.
    Library::Timer::PerformWithDelay(1000,
                                     [](const Library::Timer::EventTimer&) { UserController::AutoLogin(); });
}
