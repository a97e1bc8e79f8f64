// AdNetwork: the calls the ad manager makes on one network, and the table of the networks it
// mediates. A new network is its stand-in SDK (platform/sdk), its adapter and one row of that table.
#pragma once

#include "Plugins/Ads/AdsTypes.h"

#include <memory>
#include <span>
#include <string>

namespace Plugins::Ads {

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Starts the network with its settings; from then on its events go to listener. A network
    // without an app id stays off and reports nothing.
    virtual void Initialize(const DataAds& data, EventListener listener) = 0;
    // Starts loading an ad of adType; false when nothing was started. Where the network answers
    // the per-call listener, it hears (type, "loaded") or (type, "failed") before the event listener.
    virtual bool Load(TypesAds adType, LoadListener listener) = 0;
    // Shows a ready ad of adType; true when it is going on screen.
    virtual bool Show(TypesAds adType) = 0;
    virtual void Hide(TypesAds adType) = 0;
    virtual bool checkLoaded(TypesAds adType) = 0;

    // What sets a network apart in the manager's eyes; the defaults fit most networks.
    // The configuration and the rules hand it ad unit ids besides its app ids.
    virtual bool takesUnitIds() const { return false; }
    // Its SDK prepares ads by itself: a load only asks whether one is ready, so the manager asks on
    // every load, with no in-flight or readiness guard of its own.
    virtual bool preparesItsOwnAds() const { return false; }
    // A show that fails or is skipped on screen is reported as "failed" or "skipped", with no
    // "closed" after it, so the manager ends the show request on those.
    virtual bool endsShowsWithoutClose() const { return false; }
};

struct AdNetworkEntry {
    // The network's name in its events, in the rules and in the mode names ("unityads",
    // "unityads_only"); the key of its settings and its state.
    const char* name;
    // The word that puts it first in a server's show sequence ("unity").
    const char* sequenceWord;
    std::unique_ptr<AdNetwork> (*factory)();
};

// The networks in the order the manager falls back through them; the first one goes first wherever
// a mode names no network of this table.
std::span<const AdNetworkEntry> AdNetworkTable();

} // namespace Plugins::Ads
