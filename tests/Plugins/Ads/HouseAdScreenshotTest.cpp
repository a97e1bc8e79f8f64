// The house ad's full-screen view in a real window (hidden): a decoded frame of the fixture clip in
// the video area and the close countdown, saved as build/house-ad.png. Skipped when no display
// opens (run it under xvfb-run to have one).
#include "AdsFixture.h"

#include "Plugins/Ads/ZelvaneAds.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"

#include <filesystem>

using namespace ads_test;
using Plugins::Ads::TypesAds;
namespace fs = std::filesystem;

namespace {

class HouseAdScreenshot : public AdsFixture {
protected:
    void SetUp() override
    {
        AdsFixture::SetUp();
        platform::RendererOptions options;
        options.width = 720;
        options.height = 1280;
        options.hidden = true;
        options.vsync = false;
        options.targetFrameRate = 0;
        if (!platform::Renderer::Open(options))
            GTEST_SKIP() << "no display to open a window on";
        platform::Canvas::DrawOnRenderer();
        opened = true;
    }
    void TearDown() override
    {
        AdsFixture::TearDown();
        if (opened)
            platform::Renderer::Close();
    }
    bool opened = false;
};

TEST_F(HouseAdScreenshot, TheViewShowsADecodedFrameAndItsCountdown)
{
    Plugins::Ads::ZelvaneAds house;
    house.Initialize(Plugins::Ads::DataAds{}); // no app id: the cached inventory only
    house.InfoAds =
        JSONNode::Parse(R"({"app": {}, "data": {"rewardedVideo": [{"Id": 2, "AppName": "Tambrel Drums",
        "Description": {"en": "Keep the beat on a hundred drums."}, "Video": "http://127.0.0.1/drums-clip.mp4"}]}})");
    fs::copy_file(TAMBREL_SOURCE_DIR "/assets/fixture/house_ads/drums-clip.mp4",
                  house.videoPath(house.InfoAds.Get("data").Get("rewardedVideo").At(0)));
    ASSERT_TRUE(house.checkLoaded(TypesAds::rewardedVideo));
    ASSERT_TRUE(house.Show(TypesAds::rewardedVideo));
    Advance(2.05);

    platform::Transform* count = house.view()->transform().Find("Ad/Info/ButtonClose/Text");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->gameObject().GetComponent<platform::Text>()->text, "28");
    platform::Transform* player = house.view()->transform().Find("Ad/BoxVideo/FixWidth/Video/VideoPlayer");
    ASSERT_TRUE(player->gameObject().GetComponent<platform::VideoPlayer>()->isPlaying());

    platform::Renderer::RenderFrame();
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::Renderer::ReadPixels(pixels, w, h));
    // The video box spans rows 257 to 663 from the top; the test pattern is bright and many-coloured.
    int bright = 0, samples = 0;
    for (int y = 300; y < 620; y += 20)
        for (int x = 20; x < 700; x += 20) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            bright += pixels[i] + pixels[i + 1] + pixels[i + 2] > 200;
            ++samples;
        }
    EXPECT_GT(bright, samples / 2);
    EXPECT_TRUE(platform::Renderer::SaveScreenshot(TAMBREL_BINARY_DIR "/house-ad.png"));
}

} // namespace
