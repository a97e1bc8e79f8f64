// PackageManager: reads the installed list on every question, as the phone's would change.
#include "platform/sdk/PackageManager.h"

#include "platform/json/Settings.h"

namespace platform::sdk {

bool PackageManager::HasLaunchIntentForPackage(const std::string& packageName)
{
    if (packageName.empty())
        return false;
    const JSONNode installed = Settings::Get("sdk.packages.installed");
    for (int i = 0; i < installed.Count(); ++i)
        if (installed.At(i).Value() == packageName)
            return true;
    return false;
}

} // namespace platform::sdk
