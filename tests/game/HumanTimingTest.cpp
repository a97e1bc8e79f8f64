// A player with human timing: every landing tapped with a seeded Gaussian error and every hold let
// go with one, on each demo song and on charts of 96 to 174 BPM with holds. With a spread of 25 ms
// nearly every run finishes without a continue, with 35 ms most do.
#include "GameSceneFixture.h"

#include "game/rules/RunReport.h"
#include "support/HumanTiming.h"

#include <cmath>
#include <fstream>
#include <iterator>

using namespace gametest;
using namespace platform;

namespace {

struct Song {
    std::string name;
    std::string chart; // a demo song's chart MIDI, or empty for a generated chart
    int bpm = 0;       // the generated chart's tempo
};

// Landings on every beat from 2 s on for about a minute, and a hold of at least a second (the
// course's hold threshold) every eighth landing.
std::vector<int> generatedBeats(int bpm)
{
    const double beatMs = 60000.0 / bpm;
    const int holdBeats = static_cast<int>(std::ceil(1050.0 / beatMs));
    std::vector<int> ms{0};
    double t = 2000;
    for (int i = 1; t < 62000; ++i) {
        ms.push_back(static_cast<int>(std::lround(t)));
        t += (i % 8 == 0 ? holdBeats : 1) * beatMs;
    }
    return ms;
}

class HumanTiming : public GameScene, public ::testing::WithParamInterface<Song> {
protected:
    // Plays the song once with the given timing; true when the run finished with no fall.
    bool play(const Song& song, testing_support::HumanTiming timing)
    {
        automation::ResetReport();
        if (song.chart.empty()) {
            open(landings(generatedBeats(song.bpm)));
        } else {
            std::ifstream in(song.chart, std::ios::binary);
            const std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)), {});
            const auto path = dir / "demo.mid";
            const std::vector<uint8_t> sealed = *Library::Crypto::EncryptFromBytes(midi);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(sealed.data()), sealed.size());
            std::string mp3 = song.chart;
            mp3.replace(mp3.size() - 4, 4, ".mp3");
            openFile(path.string(), {}, mp3);
        }
        if (!stepUntil(courseReady, 600))
            return false;
        GameManager::Instance->StartGame();
        MovePlayer& rig = *MovePlayer::Instance;
        if (!stepUntil([&] { return rig.songClock.running(); }, 10))
            return false;
        const double songStart = Time::timeAsDouble - rig.songClock.Now();
        PoolObject& pool = *PoolObject::Instance;
        std::vector<testing_support::CourseLanding> course;
        for (size_t i = 0; i < pool.location.size(); ++i)
            course.push_back(
                {(pool.location[i] - rig.startZ()) / rig._moveSpeed, pool.IsHoldTile(static_cast<int>(i))});
        const Vector2 finger = Input::screenSize() * Vector2(0.5f, 0.15f);
        std::vector<ScriptedInput::Entry> entries;
        for (const auto& press : testing_support::HumanPresses(course, timing)) {
            ScriptedInput::Entry e;
            e.t = songStart + press.seconds;
            e.position = finger;
            e.down = press.down;
            entries.push_back(e);
        }
        Input::SetSource(std::make_unique<ScriptedInput>(entries));
        const bool ended = stepUntil(
            [] {
                GameManager* game = GameManager::Instance;
                return game && (game->isComplete || game->isGameOver || game->isPause);
            },
            60 * 60 * 4);
        Input::SetSource(nullptr);
        return ended && GameManager::Instance->isComplete && automation::CurrentReport().falls == 0;
    }

    int completions(double sigmaMs)
    {
        int done = 0;
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            const bool finished = play(GetParam(), {sigmaMs, sigmaMs, seed});
            const auto& r = automation::CurrentReport();
            std::cout << GetParam().name << " sigma " << sigmaMs << " seed " << seed << ": "
                      << (finished ? "finished" : "fell") << ", perfect " << r.judgements.perfect << " good "
                      << r.judgements.good << " miss " << r.judgements.miss << "\n";
            done += finished;
        }
        return done;
    }
};

} // namespace

TEST_P(HumanTiming, ASpreadOf25MsFinishesNearlyEveryRun)
{
    // 90 % of five runs: all five.
    EXPECT_EQ(completions(25), 5);
}

TEST_P(HumanTiming, ASpreadOf35MsFinishesMostRuns)
{
    EXPECT_GE(completions(35), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, HumanTiming,
    ::testing::Values(
        Song{"MorningLanterns", std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/morning-lanterns.mid"},
        Song{"CopperRoad", std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/copper-road.mid"},
        Song{"PaperKites", std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/paper-kites.mid"},
        Song{"NeonTide", std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/neon-tide.mid"},
        Song{"SkylineSprint", std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/skyline-sprint.mid"},
        Song{"EmberSteps", std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/ember-steps.mid"},
        Song{"Generated96", "", 96}, Song{"Generated116", "", 116}, Song{"Generated135", "", 135},
        Song{"Generated155", "", 155}, Song{"Generated174", "", 174}),
    [](const ::testing::TestParamInfo<Song>& info) { return info.param.name; });
