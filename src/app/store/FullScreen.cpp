// FullScreen: the stored setting and the window it applies to.
#include "app/store/FullScreen.h"

#include "app/store/Stored.h"
#include "platform/App.h"
#include "platform/device/Device.h"
#include "platform/json/JSONNode.h"

bool FullScreen::Available()
{
    return platform::Device::IsDesktop();
}

bool FullScreen::IsOn()
{
    return Stored::GetDataSetting(SettingKey).AsBool();
}

void FullScreen::Set(bool on)
{
    // Without a desktop window nothing is stored either.
    if (!Available())
        return;
    // Stored before the window changes: memory takes the value even when the file write is
    // skipped, so the next Toggle starts from what the window shows.
    Stored::SaveDataSetting(SettingKey, platform::JSONNode(on));
    platform::App::SetFullScreen(on);
}

void FullScreen::Toggle()
{
    Set(!IsOn());
}

void FullScreen::Apply()
{
    if (Available())
        platform::App::SetFullScreen(IsOn());
}
