// The shared ad records' small operations.
#include "Plugins/Ads/AdsTypes.h"

namespace Plugins::Ads {

// Maps an ad type to its text key and merges optional ids field by field: a field the argument
// lacks keeps the value already held.
std::string TypeName(TypesAds type)
{
    switch (type) {
    case TypesAds::banner:
        return "banner";
    case TypesAds::interstitial:
        return "interstitial";
    case TypesAds::rewardedVideo:
        return "rewardedVideo";
    default:
        return "";
    }
}

void AppId::set(const AppId& appId)
{
    // Only absence is skipped; an empty but present text still overwrites the old id.
    if (appId.android)
        android = appId.android;
    if (appId.ios)
        ios = appId.ios;
}

void UnitType::set(const UnitType& data)
{
    if (data.banner)
        banner = data.banner;
    if (data.interstitial)
        interstitial = data.interstitial;
    if (data.rewardedVideo)
        rewardedVideo = data.rewardedVideo;
}

} // namespace Plugins::Ads
