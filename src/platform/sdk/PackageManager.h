// PackageManager: the stand-in for the phone's package manager, answering whether an app is
// installed. The installed apps are the list "sdk.packages.installed" of the settings.
#pragma once

#include <string>

namespace platform::sdk {

class PackageManager {
public:
    // True when a launch intent exists for the package, i.e. it is in the installed list.
    static bool HasLaunchIntentForPackage(const std::string& packageName);
};

} // namespace platform::sdk
