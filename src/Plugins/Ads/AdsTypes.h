// The records the ad manager, its network adapters and the app's ad policy share: ad types, banner
// positions, per-network settings (ids, enabled types, on/off) and the events a network reports.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Plugins::Ads {

enum class TypesAds : int { none = 0, banner = 1, interstitial = 2, rewardedVideo = 3 };

enum class PositionBanner : int {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6
};

// "banner", "interstitial", "rewardedVideo"; "" for a value that names no type.
std::string TypeName(TypesAds type);

// Optional texts stand for the "none" the server and the configuration may leave a field as.
using OptString = std::optional<std::string>;

struct AppId {
    OptString android;
    OptString ios;
    void set(const AppId& appId);
};

struct UnitType {
    OptString banner;
    OptString interstitial;
    OptString rewardedVideo;
    void set(const UnitType& data);
};

struct UnitId {
    UnitType android;
    UnitType ios;
};

struct DataAds {
    struct AppId AppId;
    struct UnitId UnitId;
    int adType = 7;   // the enabled-types code
    int adStatus = 1; // 1: the network is on
    int VersionCode = 1;
    std::string CountryCodeDevice = "US";
    OptString CountryLocation;
    std::string LanguageDevice = "en";
};

struct DataReward {
    std::string Type;
    double Amount = 0;
};

struct EventAds {
    std::string Network;
    std::string Phase;
    TypesAds Type = TypesAds::none;
    std::optional<DataReward> Data;
    bool isError = false;
};

using EventListener = std::function<void(const EventAds&)>;
using LoadListener = std::function<void(TypesAds, const std::string&)>;

} // namespace Plugins::Ads
