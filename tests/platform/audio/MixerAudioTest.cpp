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

// The music's position counts the sample frames the device takes, from where it started, resumed or
// was moved to, in the clip's own seconds; what the speaker played at a moment is told once the
// device's next fill has come.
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
    const double moment = Audio::Clock();
    const double at = source->time();
    // Never further on than the wall clock since the start.
    EXPECT_LE(at, 0.5 + (moment - startedAt) + 1e-6);
    ASSERT_TRUE(waitFor([&] { return source->HeardAt(moment, heard) == AudioSource::Heard::Known; }));
    EXPECT_GE(heard, 0.5);
    EXPECT_LE(heard, 0.5 + (moment - startedAt) + 1e-6);

    source->Pause();
    const double held = source->time();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Audio::Update();
    EXPECT_DOUBLE_EQ(source->time(), held);
    // Resumed, it goes on from what was mixed when it paused: at most a buffer or two past the
    // speaker's position then.
    source->UnPause();
    EXPECT_GE(source->time(), held);
    EXPECT_LE(source->time(), held + 0.05);
    ASSERT_TRUE(waitFor([&] { return source->time() > held + 0.06; }));

    source->SetTime(1.5);
    EXPECT_GE(source->time(), 1.5);
    EXPECT_LT(source->time(), 1.55);
    ASSERT_TRUE(waitFor([&] { return source->time() > 1.55; }));

    World::Clear();
    Audio::Shutdown();
}
