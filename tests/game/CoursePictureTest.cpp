// The course as a player sees it, against the pictures kept in tests/game/pictures: songs 1 to 3
// played by the autoplay with a fixed seed in fixed steps, drawn at a few moments in a 360×640
// window (on SDL's offscreen driver where there is no display) and compared pixel by pixel within a
// small tolerance. TAMBREL_WRITE_PICTURES=1 writes the pictures instead, after a change of look
// that has been checked by eye.
#include "GameSceneFixture.h"

#include "game/rules/RunRandom.h"
#include "platform/core/InterpolatedTransform.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"

#include <cstdlib>
#include <iterator>

using namespace platform;

namespace {

struct Song {
    const char* name;            // its files in assets/songs
    std::vector<double> moments; // seconds after the scene opens
};

struct Difference {
    double meanPerChannel = 0; // 0 to 255
    double farPixels = 0;      // share of pixels with a channel more than 40 apart
};

Difference compare(const std::vector<uint8_t>& a, const Texture2D& b)
{
    Difference d;
    const size_t pixels = a.size() / 4;
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a[i * 4 + c]) - int(b.rgba[i * 4 + c]));
            sum += delta;
            worst = std::max(worst, delta);
        }
        far += worst > 40 ? 1 : 0;
    }
    d.meanPerChannel = sum / static_cast<double>(pixels * 3);
    d.farPixels = static_cast<double>(far) / static_cast<double>(pixels);
    return d;
}

class CoursePicture : public gametest::GameScene, public ::testing::WithParamInterface<Song> {
protected:
    void SetUp() override
    {
        GameScene::SetUp();
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        RendererOptions options;
        options.width = 360;
        options.height = 640;
        options.hidden = true;
        options.vsync = false;
        options.targetFrameRate = 0;
        options.msaaSamples = 0; // edges drawn the same on every machine
        if (!Renderer::Open(options))
            GTEST_SKIP() << "no GL context: neither a display nor SDL's offscreen driver";
        Canvas::DrawOnRenderer();
    }
    void TearDown() override
    {
        GameScene::TearDown();
        Renderer::Close();
        RunRandom::SetFixedSeed(std::nullopt);
    }
};

} // namespace

TEST_P(CoursePicture, LooksAsKept)
{
    const Song& song = GetParam();
    const std::string files = std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/" + song.name;
    std::ifstream in(files + ".mid", std::ios::binary);
    const std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)), {});
    const auto chart = dir / "song.mid";
    const std::vector<uint8_t> sealed = *Library::Crypto::EncryptFromBytes(midi);
    std::ofstream(chart, std::ios::binary).write(reinterpret_cast<const char*>(sealed.data()), sealed.size());
    RunRandom::SetFixedSeed(7);
    openFile(chart.string(), {}, files + ".mp3");
    platform::Input::SetSource(std::make_unique<automation::Autoplay>());

    const bool write = std::getenv("TAMBREL_WRITE_PICTURES") != nullptr;
    const std::string kept = std::string(TAMBREL_SOURCE_DIR) + "/tests/game/pictures/";
    const std::filesystem::path seen = std::filesystem::path(TAMBREL_BINARY_DIR) / "pictures";
    std::filesystem::create_directories(seen);
    int frame = 0;
    for (double moment : song.moments) {
        SCOPED_TRACE(moment);
        for (; frame < static_cast<int>(moment * 60); ++frame)
            App::Frame(1.0 / 60.0);
        {
            const InterpolatedTransform::DrawScope drawn;
            Renderer::RenderFrame();
        }
        const std::string name =
            std::string(song.name) + "-" + std::to_string(static_cast<int>(moment)) + "s.png";
        if (write) {
            ASSERT_TRUE(Renderer::SaveScreenshot(kept + name));
            continue;
        }
        ASSERT_TRUE(Renderer::SaveScreenshot((seen / name).string())); // for a look when it fails
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        ASSERT_TRUE(Renderer::ReadPixels(pixels, w, h));
        const auto expected = Texture2D::LoadFile(kept + name);
        ASSERT_TRUE(expected) << kept + name;
        ASSERT_EQ(expected->width, w);
        ASSERT_EQ(expected->height, h);
        const Difference d = compare(pixels, *expected);
        EXPECT_LT(d.meanPerChannel, 1.0) << (seen / name);
        EXPECT_LT(d.farPixels, 0.003) << (seen / name);
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, CoursePicture,
                         ::testing::Values(Song{"morning-lanterns", {2, 14, 30}},
                                           Song{"copper-road", {6, 22}}, Song{"paper-kites", {10, 40}}),
                         [](const ::testing::TestParamInfo<Song>& info) {
                             std::string n = info.param.name;
                             std::erase(n, '-');
                             return n;
                         });
