// The table of ad networks the manager mediates: AdMob, UnityAds and the house network.
#include "Plugins/Ads/AdNetwork.h"

#include "Plugins/Ads/Admob.h"
#include "Plugins/Ads/UnityAds.h"
#include "Plugins/Ads/ZelvaneAds.h"

namespace Plugins::Ads {

namespace {
template <typename T> std::unique_ptr<AdNetwork> make()
{
    return std::make_unique<T>();
}

const AdNetworkEntry kNetworks[] = {
    {"admob", "admob", &make<Admob>},
    {"unityads", "unity", &make<UnityAds>},
    {"zelvaneAds", "zelvane", &make<ZelvaneAds>},
};
} // namespace

std::span<const AdNetworkEntry> AdNetworkTable()
{
    return kNetworks;
}

} // namespace Plugins::Ads
