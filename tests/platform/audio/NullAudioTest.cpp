// The silent backend's clock: a playing source's time follows the unscaled game clock, holds
// while paused, continues from there, and the clip ends (or wraps when looping) at its length.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Plays a two-second clip on the backend that opens no device, with game time moved by hand. The
// fixture resets the clock, starts the audio module, loads the clip and puts it on a source;
// frames() then advances the clock and updates the audio in equal steps. Positions are therefore
// simple sums: steps times 0.1 s times pitch. The tests share no state beyond the global clock,
// world and audio module, which are set up and cleared around each one.
std::string fixture(const std::string& name)
{
    return std::string(TAMBREL_SOURCE_DIR) + "/tests/platform/audio/fixtures/" + name;
}

class NullAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        Time::Reset();
        Audio::Init(false);
        clip = AudioClip::Load(fixture("tone_vbr.mp3"));
        ASSERT_TRUE(clip);
        source = GameObject::Create("Song")->AddComponent<AudioSource>();
        source->clip = clip;
    }
    void TearDown() override
    {
        // The world is emptied while the audio module is still up, so the sources go before the
        // backend does.
        World::Clear();
        Audio::Shutdown();
    }
    // One frame of the main loop as far as sound is concerned.
    static void frames(int count, double seconds = 0.1)
    {
        for (int i = 0; i < count; ++i) {
            // The clock moves first, so the update that follows already sees this step's time.
            Time::Advance(seconds);
            Audio::Update();
        }
    }
    std::shared_ptr<AudioClip> clip;
    AudioSource* source = nullptr;
};

} // namespace

TEST_F(NullAudio, ClipLengthComesFromTheFile)
{
    EXPECT_FALSE(Audio::UsingDevice());
    EXPECT_NEAR(clip->length, 2.0, 0.002);
    EXPECT_EQ(clip->name, "tone_vbr");
    // A file that cannot be loaded gives a null clip, so callers have to check before use.
    EXPECT_EQ(AudioClip::Load(fixture("nothing-here.mp3")), nullptr);
}

TEST_F(NullAudio, PauseHoldsThePositionAndUnpauseContinues)
{
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    frames(5);
    EXPECT_NEAR(source->time(), 0.5, 1e-6);

    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    frames(7);
    EXPECT_NEAR(source->time(), 0.5, 1e-6);

    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    frames(3);
    EXPECT_NEAR(source->time(), 0.8, 1e-6);
}

TEST_F(NullAudio, ThePlayingTimeIgnoresTheTimeScale)
{
    Time::timeScale = 0; // a paused game does not stop the song by itself
    source->Play();
    frames(4);
    EXPECT_NEAR(source->time(), 0.4, 1e-6);
}

TEST_F(NullAudio, PitchSpeedsTheClock)
{
    source->pitch = 2;
    source->Play();
    // Three steps of 0.1 s at pitch 2 give 0.6 s of the clip.
    frames(3);
    EXPECT_NEAR(source->time(), 0.6, 1e-6);
}

TEST_F(NullAudio, AClipEndsAtItsLengthAndRewinds)
{
    source->Play();
    // 19 steps reach 1.9 s, short of the end; the twentieth reaches 2.0 s, where the source stops
    // and its position goes back to 0.
    frames(19);
    EXPECT_TRUE(source->isPlaying());
    frames(1);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
}

TEST_F(NullAudio, ALoopingClipWraps)
{
    source->SetLoop(true);
    source->Play();
    frames(25);
    EXPECT_TRUE(source->isPlaying());
    // 25 steps make 2.5 s, so the clip wraps once and the part beyond its length, about 0.5 s, is
    // carried over instead of being dropped.
    EXPECT_NEAR(source->time(), 2.5 - clip->length, 1e-6);
}

TEST_F(NullAudio, SeekingAndStopping)
{
    // Set while stopped: the next Play starts there.
    source->SetTime(1.5);
    EXPECT_DOUBLE_EQ(source->time(), 1.5);
    source->Play();
    frames(2);
    EXPECT_NEAR(source->time(), 1.7, 1e-6);
    // Set while playing: a jump, clamped to the clip.
    source->SetTime(0.25);
    EXPECT_NEAR(source->time(), 0.25, 1e-6);
    source->SetTime(99);
    EXPECT_NEAR(source->time(), clip->length, 1e-6);
    // Stop rewinds to 0 and also discards the earlier seeks, so the next Play starts from the
    // beginning.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
    source->Play();
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
}

TEST_F(NullAudio, VolumeAndMuteAreKept)
{
    source->SetVolume(1.7f);
    // Volumes above 1 are cut to 1 when set.
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    source->SetVolume(0.4f);
    source->SetMute(true);
    // Mute only zeroes the effective volume; the set volume stays, so unmuting brings back 0.4.
    EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.0f);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    source->SetMute(false);
    EXPECT_FLOAT_EQ(source->effectiveVolume(), 0.4f);
}

TEST_F(NullAudio, DeactivatingTheObjectStopsTheSource)
{
    source->Play();
    frames(2);
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    frames(2);
    // Deactivation acts as a stop and not as a pause: the 0.2 s already played are gone.
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
}

TEST_F(NullAudio, PlayingWithoutAClipDoesNothing)
{
    source->clip = nullptr;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    source->PlayOneShot(nullptr);
    frames(1);
    EXPECT_FALSE(source->isPlaying());
}
