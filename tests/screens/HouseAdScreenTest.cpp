// The house ad's full-screen view in the checked languages at each window shape: a long app name,
// a description in the player's language, the captions from the language table and the countdown.
// Every text the frame draws stays inside its box, the screen and its masks.
#include "ScreenLook.h"

#include "Plugins/Ads/ZelvaneAds.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "platform/App.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/device/Resources.h"
#include "platform/json/JSONNode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace platform;
using namespace screens;
using Plugins::Ads::TypesAds;

namespace {

class HouseAdScreen : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override
    {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() /
               ("tambrel-house-ad-" + std::to_string(rd()) + std::to_string(rd()));
        Device::SetDataPath((root / "data").string());
        Device::SetCachePath((root / "cache").string());
        Resources::SetAssetsPath(std::string(TAMBREL_SOURCE_DIR) + "/assets");
        Log::SetQuiet(true);
        Time::Reset();
        Stored::Load();
        look.Apply(GetParam());
        // The captions the game gives the view, read from the language table at each show.
        Plugins::Ads::ZelvaneAds::labels = [] {
            return Plugins::Ads::ZelvaneAds::Labels{Language::Get("txt_install"),
                                                    Language::Get("txt_privacy_policy")};
        };
    }
    void TearDown() override
    {
        Plugins::Ads::ZelvaneAds::labels = {};
        World::Clear();
        Routines::Clear();
        look.Close();
        Resources::SetAssetsPath("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path root;
    ScreenLook look;
};

} // namespace

TEST_P(HouseAdScreen, TheFullScreenViewWithItsVideoAndCountdown)
{
    Plugins::Ads::ZelvaneAds house;
    house.Initialize(Plugins::Ads::DataAds{}); // no app id: the cached inventory only
    house.LanguageDevice = GetParam().language == "longest" ? "ru" : GetParam().language;
    house.InfoAds = JSONNode::Parse(R"({"app": {}, "data": {"rewardedVideo": [{"Id": 2,
        "AppName": "Tambrel Drums: A Hundred Drums Around the World",
        "Description": {
            "en": "Keep the beat on a hundred drums from every corner of the world, one song at a time.",
            "ja": "世界中の百の太鼓で、一曲ずつリズムを刻もう。新しい曲が毎週届きます。",
            "th": "รักษาจังหวะบนกลองร้อยใบจากทุกมุมโลก ทีละเพลง มีเพลงใหม่ทุกสัปดาห์",
            "ru": "Держите ритм на сотне барабанов со всех уголков мира, песня за песней.",
            "vi": "Giữ nhịp trên một trăm chiếc trống từ khắp nơi trên thế giới, từng bài một."},
        "Video": "http://127.0.0.1/drums-clip.mp4"}]}})");
    std::filesystem::create_directories(root / "cache");
    std::filesystem::copy_file(TAMBREL_SOURCE_DIR "/assets/fixture/house_ads/drums-clip.mp4",
                               house.videoPath(house.InfoAds.Get("data").Get("rewardedVideo").At(0)));
    ASSERT_TRUE(house.checkLoaded(TypesAds::rewardedVideo));
    ASSERT_TRUE(house.Show(TypesAds::rewardedVideo));
    for (int i = 0; i < 120; ++i)
        App::Step(1.0 / 60.0);
    ASSERT_NE(house.view(), nullptr);
    look.Check("house-ad");
}

INSTANTIATE_TEST_SUITE_P(Portrait, HouseAdScreen, ::testing::ValuesIn(LooksAt(720, 1280)), LookName());
INSTANTIATE_TEST_SUITE_P(Landscape, HouseAdScreen, ::testing::ValuesIn(LooksAt(1280, 720)), LookName());
INSTANTIATE_TEST_SUITE_P(Desktop, HouseAdScreen, ::testing::ValuesIn(LooksAt(1920, 1080)), LookName());
