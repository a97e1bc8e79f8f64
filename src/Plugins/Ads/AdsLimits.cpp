// AdsLimits: the one record in force, replaced whole by whoever starts the ads.
#include "Plugins/Ads/AdsLimits.h"

namespace Plugins::Ads {

namespace {
AdsLimits& current()
{
    static AdsLimits limits;
    return limits;
}
} // namespace

const AdsLimits& AdsLimits::Current()
{
    return current();
}

void AdsLimits::Configure(const AdsLimits& limits)
{
    current() = limits;
}

} // namespace Plugins::Ads
