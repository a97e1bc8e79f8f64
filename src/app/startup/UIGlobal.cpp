// UIGlobal: one dispatch per press, offered first to whatever sits on top; a held key needs a release
// before the next press counts.
#include "app/startup/UIGlobal.h"

#include "Plugins/Ads/AdsManager.h"
#include "app/dialogs/UIAlert.h"
#include "app/scene/EventManager.h"
#include "app/services/NotificationController.h"
#include "app/store/FullScreen.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"

void UIGlobal::Awake()
{
    platform::GameObject::DontDestroyOnLoad(&gameObject());
    platform::App::SetApplicationPauseHandler([this](bool paused) { OnApplicationPause(paused); });
    platform::App::SetApplicationQuitHandler([this] { OnApplicationQuit(); });
}

void UIGlobal::OnDestroy()
{
    platform::App::SetApplicationPauseHandler({});
    platform::App::SetApplicationQuitHandler({});
}

void UIGlobal::Update()
{
    backPressed();
    if (platform::Input::GetKeyDown(platform::Key::F11))
        FullScreen::Toggle();
}

void UIGlobal::backPressed()
{
    using platform::Input;
    using platform::Key;
    const bool escape = Input::GetKeyDown(Key::Escape);
    if ((escape || Input::GetKeyDown(Key::Back)) && !isBackPressed) {
        isBackPressed = true;
        backFromEscape = escape;
        // A full-screen ad swallows the press; it is not replayed once the ad has closed. The sign-in
        // box takes it next, then the alert.
        const bool swallowed = Plugins::Ads::AdsManager::isShow;
        const bool login = !swallowed && loginBackPressed && loginBackPressed();
        if (!swallowed && !login && !UIAlert::backPressed())
            EventManager::DispatchEvent("backPressed");
    }
    if (Input::GetKeyUp(Key::Escape) || Input::GetKeyUp(Key::Back))
        isBackPressed = false;
}

void UIGlobal::OnApplicationPause(bool paused)
{
    platform::Log::Write(paused ? "App paused" : "App resumed");
    if (paused) {
        NotificationController::PushLocal();
        NotificationController::ScheduleReminder();
    } else {
        NotificationController::CancelPushLocal();
    }
}

void UIGlobal::OnApplicationQuit()
{
    platform::Log::Write("App quit");
    NotificationController::PushLocal();
}
