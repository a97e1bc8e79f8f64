// The video decoder on the house-ad fixture clip, files that are no video, and the player that
// shows frames as the clock reaches them and ends at the clip's end.
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

// Runs the decoder by itself over a known clip, then a player that feeds decoded frames to an
// Image as simulated time passes. The clip's 144 frames at 24 a second last 6 seconds, and the
// player's expected counts follow from that. Input that cannot be decoded must fail quietly in the
// decoder and end playback at once in the player.
const std::string kClip = TAMBREL_SOURCE_DIR "/assets/fixture/house_ads/drums-clip.mp4";

TEST(VideoDecoder, DecodesTheFixtureClipAtItsNativeSize)
{
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(kClip)) << decoder.error();
    EXPECT_EQ(decoder.width(), 480);
    EXPECT_EQ(decoder.height(), 270);
    EXPECT_NEAR(decoder.frameRate(), 24, 0.01);
    std::vector<uint8_t> rgba;
    // Starting below zero lets a first frame at time 0 count as rising.
    double pts = -1, last = -1;
    int frames = 0;
    bool rising = true;
    while (decoder.NextFrame(rgba, pts)) {
        rising = rising && pts > last;
        last = pts;
        ++frames;
    }
    EXPECT_EQ(frames, 144);
    EXPECT_TRUE(rising);
    // Times count from 0, so the last frame starts at 143 / 24, about 5.96 s.
    EXPECT_NEAR(last, 143.0 / 24, 0.01);
    ASSERT_EQ(rgba.size(), 480u * 270 * 4);
    EXPECT_EQ(rgba[3], 255); // opaque
    EXPECT_TRUE(decoder.error().empty());
}

TEST(VideoDecoder, FilesThatAreNoVideoDoNotOpen)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tambrel-video-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "clip.mp4") << "this is not a video";
    for (const std::string path :
         {(dir / "clip.mp4").string(), (dir / "missing.mp4").string(), std::string()}) {
        VideoDecoder decoder;
        EXPECT_FALSE(decoder.Open(path)) << path;
        EXPECT_FALSE(decoder.isOpen());
        std::vector<uint8_t> rgba;
        double pts = 0;
        EXPECT_FALSE(decoder.NextFrame(rgba, pts));
    }
    std::filesystem::remove_all(dir);
}

TEST(VideoPlayer, ShowsFramesOnTheClockAndEndsWithTheClip)
{
    auto* go = GameObject::Create("VideoPlayer");
    auto* player = go->AddComponent<VideoPlayer>();
    int ended = 0;
    player->loopPointReached = [&] { ++ended; };
    player->url = kClip;
    player->Play();
    ASSERT_TRUE(player->isPlaying());
    ASSERT_NE(go->GetComponent<Image>(), nullptr);
    EXPECT_EQ(go->GetComponent<Image>()->sprite->texture, player->texture());
    EXPECT_EQ(player->framesShown(), 1);
    testing_support::StepSeconds(1.0);
    // One frame shown by Play itself plus 24 in the first second.
    EXPECT_NEAR(player->framesShown(), 25, 1);
    // 6.5 s in all, past the clip's 6 s.
    testing_support::StepSeconds(5.5);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(player->framesShown(), 144);
    // The callback refers to a local counter, so the player is cleared away before the test
    // returns.
    World::Clear();
}

TEST(VideoPlayer, AFileThatCannotBeDecodedEndsAtOnce)
{
    auto* player = GameObject::Create("VideoPlayer")->AddComponent<VideoPlayer>();
    int ended = 0;
    player->loopPointReached = [&] { ++ended; };
    player->url = "/nonexistent/clip.mp4";
    player->Play();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(ended, 1);
    testing_support::StepFrame();
    // A further frame must not report the end a second time.
    EXPECT_EQ(ended, 1);
    World::Clear();
}

} // namespace
