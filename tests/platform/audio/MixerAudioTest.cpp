// The SDL_mixer backend on SDL's dummy audio driver: music streams, pauses and stops; effects
// play over it. Skipped where SDL_mixer cannot open even the dummy device.
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace platform;

namespace {

std::string fixture(const std::string& name)
{
    return std::string(TAMBREL_SOURCE_DIR) + "/tests/platform/audio/fixtures/" + name;
}

} // namespace

TEST(MixerAudio, MusicPlaysPausesAndStopsOnTheDevice)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!Audio::Init(true) || !Audio::UsingDevice())
        GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    auto song = AudioClip::Load(fixture("tone_vbr.mp3"));
    auto effect = AudioClip::LoadEffect(fixture("tone.wav"));
    ASSERT_TRUE(song && effect);
    auto* source = GameObject::Create("Song")->AddComponent<AudioSource>();
    source->clip = song;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->PlayOneShot(effect, 0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Audio::Update();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->time(), 0.0);
    EXPECT_LT(source->time(), song->length);

    source->Pause();
    const double held = source->time();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Audio::Update();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->time(), held);

    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->time(), held);
    source->Stop();
    Audio::Update();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->time(), 0.0);

    World::Clear();
    Audio::Shutdown();
    EXPECT_FALSE(Audio::UsingDevice());
}

namespace {

// Waits (up to two seconds of wall time) until `done` holds, updating the audio module meanwhile.
template <typename F> bool waitFor(F done)
{
    for (int i = 0; i < 200; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Audio::Update();
    }
    return done();
}

} // namespace

namespace {

// The buffer the game asks the device for, and how often SDL's dummy driver takes one: it sleeps
// whole milliseconds between fills, so it may run a little ahead of real time.
constexpr double kBufferSeconds = 1024.0 / 44100.0;
constexpr double kDummyFillSeconds = 0.023;

// The furthest the music can have moved on the device in `wallSeconds`: the buffers the dummy device
// can take in that time, each as long as the wall time it stands for.
double mostPlayedIn(double wallSeconds)
{
    return wallSeconds * kBufferSeconds / kDummyFillSeconds + 1e-6;
}

} // namespace

// The music's position counts the sample frames the device takes, from where it started, resumed or
// was moved to, in the clip's own seconds, less the buffer the device still holds; what the speaker
// played at a moment is told once the device's next fill has come. Every bound is taken against the
// wall time that passed, so a machine that stalls the test or the device only loosens it by as much.
TEST(MixerAudio, MusicPositionFollowsTheFramesTheDeviceTakes)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!Audio::Init(true) || !Audio::UsingDevice())
        GTEST_SKIP() << "no audio device, not even SDL's dummy one";
    auto song = AudioClip::Load(fixture("tone_stereo44.mp3"));
    ASSERT_TRUE(song);
    ASSERT_GT(song->length, 1.9);
    auto* source = GameObject::Create("Song")->AddComponent<AudioSource>();
    source->clip = song;
    source->SetTime(0.5);
    const double startedAt = Audio::Clock();
    source->Play();
    // Until the device takes the song's first frames it stands where it starts.
    EXPECT_GE(source->time(), 0.5);
    double heard = 0;
    EXPECT_EQ(source->HeardAt(startedAt - 1, heard), AudioSource::Heard::Lost);
    EXPECT_EQ(source->HeardAt(Audio::Clock(), heard), AudioSource::Heard::Later);

    ASSERT_TRUE(waitFor([&] { return source->time() > 0.55; }));
    const double at = source->time();
    const double moment = Audio::Clock();
    // Never further on than the wall clock since the start, less the buffer still queued.
    EXPECT_LE(at, 0.5 + mostPlayedIn(moment - startedAt) - kBufferSeconds);
    ASSERT_TRUE(waitFor([&] { return source->HeardAt(moment, heard) == AudioSource::Heard::Known; }));
    EXPECT_GE(heard, 0.5);
    EXPECT_LE(heard, 0.5 + mostPlayedIn(moment - startedAt) - kBufferSeconds);

    const double pausing = Audio::Clock();
    source->Pause();
    const double held = source->time();
    const double paused = Audio::Clock();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Audio::Update();
    EXPECT_DOUBLE_EQ(source->time(), held);
    // Resumed, it goes on from what was mixed when it paused: past the speaker's position then by the
    // buffer the device held and the one it was taking, and by any it took while the pause was made.
    const double resuming = Audio::Clock();
    source->UnPause();
    const double resumed = source->time();
    EXPECT_GE(resumed, held);
    EXPECT_LE(resumed, held + 2 * kBufferSeconds + mostPlayedIn(paused - pausing + kDummyFillSeconds) +
                           mostPlayedIn(Audio::Clock() - resuming));
    ASSERT_TRUE(waitFor([&] { return source->time() > held + 0.06; }));

    const double moving = Audio::Clock();
    source->SetTime(1.5);
    const double moved = source->time();
    EXPECT_GE(moved, 1.5);
    EXPECT_LE(moved, 1.5 + mostPlayedIn(Audio::Clock() - moving));
    ASSERT_TRUE(waitFor([&] { return source->time() > 1.55; }));

    World::Clear();
    Audio::Shutdown();
}
