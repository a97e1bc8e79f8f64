// AdNetworkSettings: how a stand-in ad network behaves, read from the settings block "sdk.<network>"
// of the config file, so a run or a test can make its ads slow, missing, broken or unpaid.
#pragma once

#include <string>

namespace platform::sdk {

struct AdNetworkSettings {
    double initAfterSeconds = 0.5; // the SDK reports itself initialised after this long
    double readyAfterSeconds = 1;  // a load (or a placement) is ready after this long
    bool failToLoad = false;       // every load fails instead
    bool failToShow = false;       // every show fails instead of opening the view
    bool rewardOnClose = true;     // closing the view pays the reward (the video was watched to the end)
    double closeAfterSeconds = 0;  // above 0: the view closes itself, as a player who waits it out
    std::string rewardType = "coins";
    double rewardAmount = 1;

    // The block "sdk.<network>" ("admob", "unityads"); absent keys keep the defaults above.
    static AdNetworkSettings Read(const std::string& network);
};

} // namespace platform::sdk
