// AdsController: rewarded videos for the continue offer.
#include "app/AdsController.h"

bool AdsController::CheckHasAdsReward()
{
    // FIXME: ask the ad mediation manager (AdsManager, Plugins/Ads) once the ad layer exists; until
    // then no network is loaded, so no rewarded video is ever ready.
    return false;
}

void AdsController::ShowRewardedVideo(std::function<void()> onReward, std::function<void()> onClosed)
{
    // FIXME: the ad mediation manager shows the video and reports its reward; with no ad layer
    // there is nothing to show, which counts as closed without a reward.
    (void)onReward;
    if (onClosed)
        onClosed();
}
