// AdNetworkSettings: read afresh on every use, so a setting changed by a test or an override takes
// effect on the next load or show.
#include "platform/sdk/AdNetworkSettings.h"

#include "platform/json/Settings.h"

namespace platform::sdk {

AdNetworkSettings AdNetworkSettings::Read(const std::string& network)
{
    AdNetworkSettings s;
    const std::string block = "sdk." + network + ".";
    s.initAfterSeconds = Settings::GetDouble(block + "initAfterSeconds", s.initAfterSeconds);
    s.readyAfterSeconds = Settings::GetDouble(block + "readyAfterSeconds", s.readyAfterSeconds);
    s.failToLoad = Settings::GetBool(block + "failToLoad", s.failToLoad);
    s.failToShow = Settings::GetBool(block + "failToShow", s.failToShow);
    s.rewardOnClose = Settings::GetBool(block + "rewardOnClose", s.rewardOnClose);
    s.closeAfterSeconds = Settings::GetDouble(block + "closeAfterSeconds", s.closeAfterSeconds);
    s.rewardType = Settings::GetString(block + "rewardType", s.rewardType);
    s.rewardAmount = Settings::GetDouble(block + "rewardAmount", s.rewardAmount);
    return s;
}

} // namespace platform::sdk
