// AdsController: the game's door to rewarded videos. Only what the continue offer asks of it
// lives here until the ad layer is built.
#pragma once

#include <functional>

class AdsController {
public:
    // Whether a rewarded video is ready to be shown now.
    static bool CheckHasAdsReward();
    // Shows a rewarded video: onReward when the player earned it, onClosed when it was closed
    // without a reward (or could not be shown at all).
    static void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed);
};
