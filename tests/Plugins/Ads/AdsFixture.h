// AdsFixture: a fresh data and cache folder, the stand-in networks' timing, and a tambrel-services
// of the test's own whose ads rules and house-ad inventory the test writes; frames step the game
// clock and the HTTP client together.
#pragma once

#include "Plugins/Ads/AdsManager.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/json/Settings.h"
#include "platform/net/Http.h"
#include "support/FrameLoop.h"
#include "tools/services/ServicesHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ads_test {

using platform::JSONNode;
using Plugins::Ads::AdsManager;
using Plugins::Ads::EventAds;
using Plugins::Ads::TypesAds;

// Missing parent folders are created first, because an ofstream does not make directories. Binary
// mode keeps the text byte for byte, and a file already at that path is replaced.
inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The stand-in SDKs: AdMob ready after 0.5 s (init) + 1 s (load), UnityAds placements after 1 s.
inline JSONNode sdkBlock(bool admobFails = false, bool unityFails = false)
{
    // The JSON is joined as text, so each flag has to be spelled as a JSON literal. The amount 7
    // is the reward that the AdMob case of AdsRewardTest expects.
    return JSONNode::Parse(
        std::string(R"({"admob": {"initAfterSeconds": 0.5, "readyAfterSeconds": 1, "failToLoad": )") +
        (admobFails ? "true" : "false") +
        R"(, "rewardType": "gems", "rewardAmount": 7}, "unityads": {"readyAfterSeconds": 1, "failToLoad": )" +
        (unityFails ? "true" : "false") + "}}");
}

// A test may change settings first, then calls StartServices, then AdsManager::Initialize, and
// then runs frames. Tests of pure counting or drawing rules skip the first three steps and set
// AdsManager's static fields directly.
class AdsFixture : public ::testing::Test {
protected:
    // rules: the ads rules reply; inventory: the house-ad inventory (the harness default when empty).
    void StartServices(const std::string& rules, const std::string& inventory = "",
                       const std::function<void(const std::filesystem::path&)>& more = {})
    {
        // The callback holds this function's arguments by reference, so it is valid only while
        // StartServices runs.
        services = std::make_unique<services::test::ServicesHarness>(
            std::vector<std::string>{}, [&](const std::filesystem::path& dir) {
                writeText(dir / "fixture/ads_rules.json", rules);
                if (!inventory.empty())
                    writeText(dir / "fixture/house_ads.json", inventory);
                if (more)
                    more(dir);
            });
        // The port is known only once the harness exists, so both addresses are set after it is
        // built.
        base = "http://127.0.0.1:" + std::to_string(services->port());
        platform::Settings::Set("AdsUrlServer", base + "/adsmanager");
        platform::Settings::Set("ZelvaneAdsUrlServer", base + "/zelvaneads");
    }

    void SetUp() override
    {
        platform::Time::Reset();
        platform::Log::SetQuiet(true);
        platform::Log::StartCapture();
        // mkdtemp writes the unique suffix into this buffer, so it must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tambrel-ads-XXXXXX";
        root = mkdtemp(pattern);
        platform::Device::SetDataPath((root / "data").string());
        platform::Device::SetCachePath((root / "cache").string());
        platform::Device::SetSystemLanguage("French");
        platform::Device::SetScreenSize(1080, 1920);
        platform::Device::SetRecordOpenURL(true);
        platform::Settings::Set("X_API_KEY", services::test::kTestApiKey);
        platform::Settings::Set("ENCRYPT_KEY", "Tq8Lw2Ze5Rb9Xk3Nv7Hd1Mp4Gs6Jc0Fy");
        platform::Settings::Set("ENCRYPT_KEY_IV", "Ua6Ac2Nh5Om6Vw5A");
        platform::Settings::Set("sdk", sdkBlock());
        // The observer is static and captures this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        AdsManager::eventObserver = [this](const EventAds& e) { events.push_back(e); };
    }

    void TearDown() override
    {
        // The observer goes first, so that nothing raised by the clean-up below reaches events.
        // The folder goes last, and the error_code overload keeps a failed removal from throwing.
        AdsManager::eventObserver = {};
        platform::World::Clear();
        platform::Routines::Clear();
        services.reset();
        platform::Log::StopCapture();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The configuration start-up gives: every network with an id, modes from the server.
    static AdsManager::Configs Configs()
    {
        AdsManager::Configs c;
        c.AppId = "tambrel-test";
        Plugins::Ads::DataAds admob;
        admob.AppId = {"admob-app", "admob-app-ios"};
        // AdMob alone gets unit ids. The second and third are the interstitial and the rewarded
        // video, which the rules reply may override one at a time.
        admob.UnitId.android = {"", "admob/interstitial", "admob/rewarded"};
        c.networks["admob"] = admob;
        Plugins::Ads::DataAds unity;
        unity.AppId = {"unity-game", "unity-game-ios"};
        c.networks["unityads"] = unity;
        Plugins::Ads::DataAds zelvane;
        zelvane.AppId = {"tambrel-test", "tambrel-test"};
        c.networks["zelvaneAds"] = zelvane;
        return c;
    }

    static void Frame(double seconds = 0.1)
    {
        // Game time moves before HTTP replies are delivered. The short real sleep gives the
        // services, which run in real time, a chance to answer while simulated time races ahead.
        testing_support::StepFrame(seconds);
        platform::Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Frames of 0.1 s of game time until done() holds; false after a generous wall-clock limit.
    static bool RunUntil(const std::function<bool()>& done)
    {
        // The condition is tested before the first frame, so one that already holds costs no game
        // time. The limit is measured on the steady clock, which changes to the system time do not
        // affect.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            Frame();
        }
        return true;
    }

    static void Advance(double seconds)
    {
        // The small slack absorbs rounding: ten additions of 0.1 give slightly less than 1, and
        // without it Advance(1) would run an eleventh frame. Advance(2.5) runs 25 frames.
        for (double t = 0; t < seconds - 1e-9; t += 0.1)
            Frame();
    }

    // Networks whose event of that phase (and type) arrived, in order.
    std::vector<std::string> NetworksOf(const std::string& phase, TypesAds type = TypesAds::none) const
    {
        // TypesAds::none acts as a wildcard here. Repeats are kept, so comparing the whole result
        // also catches an event that arrived twice.
        std::vector<std::string> out;
        for (const EventAds& e : events)
            if (e.Phase == phase && (type == TypesAds::none || e.Type == type))
                out.push_back(e.Network);
        return out;
    }

    bool Heard(const std::string& network, const std::string& phase) const
    {
        for (const EventAds& e : events)
            if (e.Network == network && e.Phase == phase)
                return true;
        return false;
    }

    // Null until StartServices is called; resetting it in TearDown is harmless for tests that
    // never start it.
    std::unique_ptr<services::test::ServicesHarness> services;
    std::string base;
    std::filesystem::path root;
    // Filled by the observer in order of arrival and not cleared during a test, so it covers
    // everything since SetUp.
    std::vector<EventAds> events;
};

} // namespace ads_test
