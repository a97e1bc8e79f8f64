// ZelvaneAdsView: the house ad's full-screen view (a 720 by 1280 design) with the named parts the
// house network fills in: "Ad/Info/…" (icon, name, description, install, close, policy) and
// "Ad/BoxVideo/FixWidth/…" (picture and video area).
#pragma once

#include <string>

namespace platform {
class GameObject;
}

namespace Plugins::Ads {

// Builds the view on a persistent canvas above the game; the caller destroys it at close.
platform::GameObject* BuildZelvaneAdsView(const std::string& installText, const std::string& policyText);

} // namespace Plugins::Ads
