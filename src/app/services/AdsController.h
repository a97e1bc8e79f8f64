// AdsController: the game's own ad policy over the ad manager. Starts the manager with the build's
// ad ids, asks for no interstitials and no banners, offers rewarded videos only where the player
// asks for one (the continue offer) and mutes the menu music while a video plays.
#pragma once

#include <functional>

class AdsController {
public:
    static void Init();
    static bool isShow();
    // A rewarded video is enabled by the rules and ready on some network.
    static bool CheckHasAdsReward();
    // onReward runs while the music is still muted, onClosed once it is back. When no network can
    // show a video after all, onClosed runs at once, so a caller waiting for the close resumes.
    static void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed);
    static void ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed,
                                  std::function<void()> onDisplayed);
};
