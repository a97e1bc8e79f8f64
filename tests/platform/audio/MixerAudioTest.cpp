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
