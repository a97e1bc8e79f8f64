// The menu music on the silent backend: the last song or the first of the catalogue, previews that
// take over once loaded, stop, mute and the settings' volume, with the songs on a loopback media host.
#include "app/audio/AudioBackground.h"
#include "Library/Crypto.h"
#include "Library/Md5.h"
#include "Library/download/MediaServer.h"
#include "app/store/ConfigApp.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/device/Device.h"
#include "platform/net/Http.h"
#include "support/FrameLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using platform::JSONNode;

namespace {

// An unreadable path gives an empty string, since the iterator of an unopened stream already
// equals the end one. Binary mode keeps the bytes exact for the comparison with the deciphered
// MIDI.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One name feeds both paths: "copper-road" gives "songs/copper-road.mid" and
// "songs/copper-road.mp3", which the fixture's server answers under "/api/songs/". The id is
// independent of the name, so a test can give a known recording a new id.
JSONNode songRecord(const std::string& id, const std::string& name)
{
    JSONNode s = JSONNode::NewObject();
    s["IdMusic"] = id;
    s["Name"] = name;
    s["Data"] = "songs/" + name + ".mid";
    s["Background"] = "songs/" + name + ".mp3";
    return s;
}

class AudioBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Time::Reset();
        platform::Log::StartCapture();
        platform::Log::SetQuiet(true);
        platform::Audio::Init(false);
        // mkdtemp writes the unique name over the X's in place, so the pattern has to be a
        // writable array. A fresh folder for each test means no song is cached beforehand.
        char pattern[] = "/tmp/tambrel-music-XXXXXX";
        root = mkdtemp(pattern);
        platform::Device::SetDataPath(root.string());
        // The server's address goes in before ForLibrary() is called, so the settings handed to
        // the library can carry it.
        ConfigApp::MediaBaseUrl = server.mediaBase();
        Library::LibrarySettings::Configure(ConfigApp::ForLibrary());
        for (const std::string name : {"copper-road", "ember-steps"}) {
            server.Put("/api/songs/" + name + ".mp3", readFile(songs / (name + ".mp3")));
            server.Put("/api/songs/" + name + ".mid", readFile(songs / (name + ".mid")));
        }
        JSONNode list = JSONNode::NewArray();
        // The order matters: "11" comes first and is what a start without a last song must pick.
        list.Add(songRecord("11", "copper-road"));
        list.Add(songRecord("12", "ember-steps"));
        Global::dataLoadSongs = JSONNode::NewObject();
        Global::dataLoadSongs["data"] = list;
        Stored::DataApp = JSONNode::NewObject();
        Stored::DataSetting = JSONNode::NewObject();
        Stored::DataSetting["volumeMusic"] = 0.25;
        // These marks are static and outlive a test, so without the reset a song left current by
        // one test would show up in the next.
        AudioBackground::IdMusicCurrent.reset();
        AudioBackground::IdMusicPrev.reset();

        menu = platform::GameObject::Create("AudioBackground");
        // The source is added before the player, so it is already on the object when the
        // AudioBackground component arrives.
        source = menu->AddComponent<platform::AudioSource>();
        menu->AddComponent<AudioBackground>();
    }
    void TearDown() override
    {
        platform::World::Clear();
        platform::Routines::Clear();
        platform::Audio::Shutdown();
        platform::Device::SetDataPath("");
        platform::Log::StopCapture();
        // The error code overload keeps a failed clean-up from throwing and failing a test that
        // has already passed.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // One turn of the main loop: the scene, then the audio, then the answers from the network. The
    // short sleep lets real time pass, which the loopback transfers need.
    void frame()
    {
        testing_support::StepFrame();
        platform::Audio::Update();
        platform::Http::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checks before each frame, so a condition that already holds costs none. Running out of
    // frames is not reported here; the expectations after the call have to catch it.
    void pump(const std::function<bool()>& done, int maxFrames = 3000)
    {
        for (int i = 0; i < maxFrames && !done(); ++i)
            frame();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    // Empty when there is no clip or it is not playing, so comparing it with a cache path checks
    // the song and the playing state at once.
    std::string playingName() const { return source->clip && source->isPlaying() ? source->clip->path : ""; }
    // Cache files are named by the MD5 of the bare file name with its extension, without the
    // "songs/" folder, and carry no extension themselves.
    std::string cachedMp3(const std::string& name) const
    {
        return root.string() + "/song-cache/" + Library::Md5::Hash(name + ".mp3");
    }

    const fs::path songs = fs::path(TAMBREL_SOURCE_DIR) / "assets" / "songs";
    testing_support::MediaServer server;
    fs::path root;
    platform::GameObject* menu = nullptr;
    platform::AudioSource* source = nullptr;
};

} // namespace

TEST_F(AudioBackgroundTest, TheMenuPlaysTheFirstCatalogueSongOnAFirstStart)
{
    AudioBackground::Play();
    // Marked at once, before anything has loaded.
    EXPECT_EQ(AudioBackground::IdMusicCurrent, "11");
    EXPECT_FALSE(source->isPlaying());

    pump([&] { return source->isPlaying(); });
    EXPECT_EQ(playingName(), cachedMp3("copper-road"));
    EXPECT_EQ(AudioBackground::IdMusicCurrent, "11");
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);
    EXPECT_EQ(source->clip->loadType, platform::AudioClip::LoadType::Streaming);

    // The MIDI comes into the cache alongside, enciphered, ready for a run.
    const fs::path midi = root / "song-cache" / Library::Md5::Hash("copper-road.mid");
    // The recording and the MIDI arrive separately, so a playing source does not mean that the
    // MIDI is there yet.
    pump([&] { return fs::exists(midi); });
    const std::string stored = readFile(midi);
    auto plain = Library::Crypto::DecryptToBytes(Library::Bytes(stored.begin(), stored.end()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), readFile(songs / "copper-road.mid"));
}

TEST_F(AudioBackgroundTest, TheMenuPlaysTheLastSongPlayed)
{
    // "12" is the second row of the catalogue, so a wrong fall back to the first row would show as
    // "11".
    Stored::DataApp["IdMusicPlayLast"] = "12";
    AudioBackground::Play();
    EXPECT_EQ(AudioBackground::IdMusicCurrent, "12");
    pump([&] { return source->isPlaying(); });
    EXPECT_EQ(playingName(), cachedMp3("ember-steps"));
}

TEST_F(AudioBackgroundTest, NothingPlaysWithoutASongOrARecording)
{
    bool completed = false;
    struct Case {
        std::string what;
        std::function<void()> play;
    };
    const std::vector<Case> cases{
        {"last song no longer in the catalogue",
         [&] {
             // An id missing from the catalogue must give silence, not the first song.
             Stored::DataApp["IdMusicPlayLast"] = "99";
             AudioBackground::Play();
         }},
        {"song without a recording",
         [&] {
             JSONNode s = songRecord("13", "copper-road");
             s.Remove("Background");
             AudioBackground::Play(s, [&] { completed = true; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.play();
        frames(60);
        EXPECT_FALSE(AudioBackground::IdMusicCurrent);
        EXPECT_FALSE(source->isPlaying());
        EXPECT_FALSE(completed);
    }
    // The second record still names its MIDI in "Data", yet without a recording not even that is
    // requested.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AudioBackgroundTest, APreviewTakesOverOnceLoadedAndMarksThePreviousRow)
{
    int completions = 0;
    AudioBackground::Play(songRecord("11", "copper-road"), [&] { ++completions; });
    pump([&] { return completions == 1; });
    ASSERT_EQ(playingName(), cachedMp3("copper-road"));

    // The gate has to be in place before Play sends the request, or the song could load before the
    // checks below.
    server.Gate("/api/songs/ember-steps.mp3");
    AudioBackground::Play(songRecord("12", "ember-steps"), [&] { ++completions; });
    frames(30);
    // Still loading: the first song plays on and stays current.
    EXPECT_EQ(playingName(), cachedMp3("copper-road"));
    EXPECT_EQ(AudioBackground::IdMusicCurrent, "11");
    server.openGate();

    pump([&] { return completions == 2; });
    EXPECT_EQ(playingName(), cachedMp3("ember-steps"));
    EXPECT_EQ(AudioBackground::IdMusicCurrent, "12");
    EXPECT_EQ(AudioBackground::IdMusicPrev, "11");
    // The new song starts from its own beginning instead of taking over the old one's position.
    EXPECT_LT(source->time(), 1.0);
}

TEST_F(AudioBackgroundTest, AFailedPreviewLeavesThePlayingSong)
{
    AudioBackground::Play(songRecord("11", "copper-road"));
    pump([&] { return source->isPlaying(); });

    bool completed = false;
    server.Fail("/api/songs/ember-steps.mp3", 404);
    AudioBackground::Play(songRecord("12", "ember-steps"), [&] { completed = true; });
    frames(60);
    EXPECT_FALSE(completed);
    EXPECT_EQ(AudioBackground::IdMusicCurrent, "11");
    EXPECT_EQ(playingName(), cachedMp3("copper-road"));

    // A cached file that is no sound at all cannot be loaded either.
    std::ofstream(cachedMp3("broken")) << "not a recording";
    // The bytes lie under the name the cache would use for "broken.mp3", which the server does not
    // hold. The cache folder exists by now because copper-road was stored in it.
    AudioBackground::Play(songRecord("14", "broken"), [&] { completed = true; });
    frames(10);
    EXPECT_FALSE(completed);
    EXPECT_EQ(AudioBackground::IdMusicCurrent, "11");
    EXPECT_EQ(playingName(), cachedMp3("copper-road"));
}

TEST_F(AudioBackgroundTest, StopClearsTheSongAndRunsItsContinuation)
{
    AudioBackground::Play(songRecord("11", "copper-road"));
    pump([&] { return source->isPlaying(); });

    bool stopped = false;
    AudioBackground::Stop([&] { stopped = true; });
    // Checked with no frame in between: the continuation runs inside Stop itself.
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(AudioBackground::IdMusicCurrent);
    EXPECT_FALSE(source->isPlaying());

    // With no player at all, Stop still clears the song and continues.
    platform::GameObject::Destroy(menu);
    frame();
    EXPECT_EQ(AudioBackground::Instance, nullptr);
    // Set by hand, as no player is left to mark a song; otherwise the check after Stop would pass
    // trivially.
    AudioBackground::IdMusicCurrent = "11";
    stopped = false;
    AudioBackground::Stop([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(AudioBackground::IdMusicCurrent);
    AudioBackground::Mute(true);
    AudioBackground::SetVolume();
    AudioBackground::Play(songRecord("11", "copper-road"));
    EXPECT_FALSE(AudioBackground::IdMusicCurrent);
}

TEST_F(AudioBackgroundTest, VolumeFollowsTheSliderAndMuteKeepsThePlace)
{
    AudioBackground::Play(songRecord("11", "copper-road"));
    pump([&] { return source->isPlaying(); });
    EXPECT_FLOAT_EQ(source->volume(), 0.25f);

    Stored::DataSetting["volumeMusic"] = 0.6;
    // The new setting is applied to the source by this call.
    AudioBackground::SetVolume();
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);

    frames(30);
    AudioBackground::Mute(true);
    const double mutedAt = source->time();
    EXPECT_TRUE(source->mute());
    // Mute silences the output while the source's own volume stays, which is why 0.6 is back
    // afterwards without another SetVolume.
    EXPECT_EQ(source->effectiveVolume(), 0.0f);
    frames(30);
    AudioBackground::Mute(false);
    EXPECT_FALSE(source->mute());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 0.6f);
    // The preview went on under the mute.
    EXPECT_GT(source->time(), mutedAt + 0.3);
}

TEST_F(AudioBackgroundTest, ANewPlayerReplacesTheOldOne)
{
    AudioBackground* first = AudioBackground::Instance;
    ASSERT_NE(first, nullptr);
    auto* other = platform::GameObject::Create("AudioBackground");
    other->AddComponent<platform::AudioSource>();
    auto* second = other->AddComponent<AudioBackground>();
    EXPECT_EQ(AudioBackground::Instance, second);
    frame();
    EXPECT_EQ(platform::GameObject::Find("AudioBackground"), other);
    // The old player's removal must not clear Instance, which already points to its successor.
    EXPECT_EQ(AudioBackground::Instance, second);

    platform::GameObject::Destroy(other);
    frame();
    // Once the successor goes too, nothing falls back to the first player.
    EXPECT_EQ(AudioBackground::Instance, nullptr);
}
