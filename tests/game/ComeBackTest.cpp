// The way back into a run after a pause or a continue: where the song goes back to, the countdown on
// its counts, and a player who taps the demo songs' landings with a human's timing (seeded Gaussian
// errors, holds kept a little long), hearing the music again from the rewind and tapping along
// through the countdown, who does not fall after the return.
#include "GameSceneFixture.h"

#include "app/services/UserController.h"
#include "app/startup/Init.h"
#include "game/rules/RunReport.h"
#include "game/run/ComeBack.h"
#include "game/screens/UIManager.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

using namespace gametest;
using namespace platform;

namespace {

TEST(ComeBackCounts, ACountIsTheBeatOrTwoOrFourOfItNeverUnderFourTenthsOfASecond)
{
    struct Case {
        int bpm;
        double count;
    };
    for (const Case& c :
         std::vector<Case>{{60, 1.0}, {120, 0.5}, {150, 0.4}, {174, 120.0 / 174}, {0, 0.5}, {320, 0.75}})
        EXPECT_NEAR(ComeBack::CountSeconds(c.bpm), c.count, 1e-9) << c.bpm << " BPM";
}

TEST(ComeBackCounts, TheSongGoesBackOnTheLandingsCountsAtLeastOneCountAndFourBeforeTheLanding)
{
    struct Case {
        double landing, stopped, expected;
    };
    // Counts of 0.5 s before a landing at 10 s.
    for (const Case& c :
         std::vector<Case>{{10, 9.95, 8.0},    // just before the landing: four counts back from it
                           {10, 9.0, 8.0},     // two counts ahead: two counts of rewind
                           {10, 8.0, 7.5},     // four counts ahead: one count of rewind
                           {10, 7.9, 7.0},     // 4.2 counts ahead: 1.8 counts of rewind
                           {10, 2.0, 1.5},     // a long hold ahead: one count of rewind
                           {1.0, 0.9, 0.0}}) { // near the song's start: from its start
        SCOPED_TRACE(std::to_string(c.landing) + " / " + std::to_string(c.stopped));
        const double back = ComeBack::RewindSeconds(c.landing, c.stopped, 0.5);
        EXPECT_NEAR(back, c.expected, 1e-9);
        if (back > 0) {
            EXPECT_LE(back, c.stopped - 0.5 + 1e-9);
            EXPECT_GE(c.landing - back, ComeBack::leadCounts * 0.5 - 1e-9);
            const double counts = (c.landing - back) / 0.5;
            EXPECT_NEAR(counts, std::round(counts), 1e-9);
        }
    }
}

constexpr double kSigmaMs = 25;
// Holds are let go this long after their end, as a player who has learnt not to let go early does.
constexpr double kHoldLongMs = 60;
// Landings after the next one the player must get through without falling.
constexpr int kLandingsAfterReturn = 8;

class ComeBackRun : public GameScene {
public:
    std::mt19937 rng;

    void SetUp() override
    {
        GameScene::SetUp();
        Init::LoadStores();
        automation::ResetReport();
    }

    // Opens a demo song, its chart enciphered as the song cache keeps it.
    void openDemo(const std::string& name)
    {
        const std::string base = std::string(TAMBREL_SOURCE_DIR) + "/assets/songs/" + name;
        std::ifstream in(base + ".mid", std::ios::binary);
        const std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        const auto sealed = *Library::Crypto::EncryptFromBytes(midi);
        const auto path = dir / (name + ".mid");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(sealed.data()), sealed.size());
        openFile(path.string(), {}, base + ".mp3");
        ASSERT_TRUE(stepUntil(courseReady, 600));
    }

    static double landingSeconds(int j)
    {
        const MovePlayer& rig = *MovePlayer::Instance;
        return (PoolObject::Instance->location[j] - rig.startZ()) / rig._moveSpeed;
    }
    static int landingCount() { return static_cast<int>(PoolObject::Instance->location.size()); }
    // The first landing at or after `seconds` of the song.
    static int landingFrom(double seconds)
    {
        int j = 1;
        while (j < landingCount() && landingSeconds(j) < seconds)
            ++j;
        return j;
    }

    double error()
    {
        std::normal_distribution<double> spread(0, kSigmaMs / 1000.0);
        return std::clamp(spread(rng), -2.5 * kSigmaMs / 1000.0, 2.5 * kSigmaMs / 1000.0);
    }

    // A player's taps on landings [from, to), the song's 0 falling at `songZero` on the game clock:
    // each landing tapped a Gaussian error off its beat, the finger kept down over a hold tile and
    // let go a little after its end; the landing that ends a hold is the piece's own hop.
    std::vector<ScriptedInput::Entry> taps(double songZero, int from, int to)
    {
        const Vector2 finger = Input::screenSize() * Vector2(0.5f, 0.15f);
        const PoolObject& pool = *PoolObject::Instance;
        std::vector<ScriptedInput::Entry> out;
        for (int j = std::max(1, from); j < std::min(to, landingCount()); ++j) {
            if (pool.IsHoldTile(j - 1))
                continue;
            ScriptedInput::Entry down;
            down.t = songZero + landingSeconds(j) + error();
            down.position = finger;
            down.down = true;
            ScriptedInput::Entry up = down;
            up.down = false;
            up.t = pool.IsHoldTile(j) && j + 1 < landingCount()
                       ? songZero + landingSeconds(j + 1) + kHoldLongMs / 1000.0 + error()
                       : down.t + 0.1;
            out.push_back(down);
            out.push_back(up);
        }
        return out;
    }

    static double songZero() { return Time::timeAsDouble - MovePlayer::Instance->PlayTime(); }

    // What the countdown showed and when, and when control came back, in song seconds.
    struct Seen {
        std::vector<std::pair<std::string, double>> numbers;
        double controlAt = -1;
        bool fell = false;
        bool passed = false; // the piece got past the last landing tapped
    };

    // Plays on from a return to the run (the song just went back) with the player tapping every
    // landing from the rewind on, until `kLandingsAfterReturn` landings after the next one are behind
    // or the piece goes down.
    Seen playOnFromReturn()
    {
        Seen seen;
        const double back = MovePlayer::Instance->PlayTime();
        const int next = landingFrom(back + 1e-3);
        const int last = std::min(landingCount() - 1, next + kLandingsAfterReturn + 1);
        Input::SetSource(
            std::make_unique<ScriptedInput>(taps(songZero(), landingFrom(back - 0.05), last + 1)));
        const int fallsBefore = automation::CurrentReport().falls;
        ComeBack* comeBack = ComeBack::Instance;
        std::string lastNumber;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            const double now = MovePlayer::Instance->PlayTime();
            if (comeBack->badge->activeSelf() && comeBack->number->text != lastNumber) {
                lastNumber = comeBack->number->text;
                seen.numbers.emplace_back(lastNumber, now);
            }
            if (seen.controlAt < 0 && PlayerJump::Instance->isControl)
                seen.controlAt = now;
            if (automation::CurrentReport().falls > fallsBefore || PlayerJump::Instance->isDead) {
                seen.fell = true;
                break;
            }
            if (now > landingSeconds(last) + 0.3 || GameManager::Instance->isComplete) {
                seen.passed = true;
                break;
            }
            step();
        }
        Input::SetSource(nullptr);
        return seen;
    }

    // The countdown showed 3, 2, 1 on the counts from the rewind, and control came after it and
    // after the landings already made, a little before the next landing.
    static void expectCountdown(const Seen& seen, double back, double next, double count)
    {
        ASSERT_EQ(seen.numbers.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(seen.numbers[k].first, std::to_string(3 - k));
            EXPECT_NEAR(seen.numbers[k].second, back + k * count, 1.0 / 60 + 1e-6);
        }
        EXPECT_GE(seen.controlAt, back + 3 * count - 1e-6);
        EXPECT_LE(seen.controlAt, next - 0.1);
        EXPECT_GE(next - back, ComeBack::leadCounts * count - 1e-6);
    }
};

const std::vector<std::string> kSongs{"copper-road", "neon-tide", "skyline-sprint"};

TEST_F(ComeBackRun, AfterAPauseTheCountdownRunsOnTheRewoundSongAndAPlayerOnTheBeatDoesNotFall)
{
    // Where in the gap after the sixth landing the player pauses.
    for (const std::string& song : kSongs)
        for (double share : {0.3, 0.95})
            for (unsigned seed : {1u, 2u}) {
                SCOPED_TRACE(song + ", paused at " + std::to_string(share) + " of the gap, seed " +
                             std::to_string(seed));
                rng.seed(seed);
                openDemo(song);
                Input::SetSource(nullptr);
                GameManager::Instance->StartGame();
                ASSERT_TRUE(stepUntil([] { return MovePlayer::Instance->songClock.running(); }, 10));
                const int pauseAfter = 6;
                Input::SetSource(std::make_unique<ScriptedInput>(taps(songZero(), 1, pauseAfter + 1)));
                const double pauseAt = landingSeconds(pauseAfter) +
                                       share * (landingSeconds(pauseAfter + 1) - landingSeconds(pauseAfter));
                ASSERT_TRUE(stepUntil([&] { return MovePlayer::Instance->PlayTime() >= pauseAt; }, 60 * 30));
                ASSERT_EQ(automation::CurrentReport().falls, 0) << "fell before the pause";
                Input::SetSource(nullptr);
                Input::QueuePointer(0, Input::screenSize() * Vector2(0.5f, 0.15f), false);
                GameManager::Instance->PauseGame();
                const double stopped = MovePlayer::Instance->PlayTime();
                step(45);
                GameManager::Instance->ResumeGame();
                EXPECT_FALSE(UIManager::Instance->uiPause->activeInHierarchy());
                const double back = MovePlayer::Instance->PlayTime();
                EXPECT_LE(back, stopped - ComeBack::CountSeconds(PoolObject::Instance->tempoBPM) + 1e-6);
                EXPECT_FALSE(PlayerJump::Instance->isControl);
                const double next = landingSeconds(landingFrom(stopped - 0.09));
                const Seen seen = playOnFromReturn();
                EXPECT_FALSE(seen.fell);
                EXPECT_TRUE(seen.passed);
                EXPECT_EQ(automation::CurrentReport().falls, 0);
                expectCountdown(seen, back, next, ComeBack::CountSeconds(PoolObject::Instance->tempoBPM));
                World::Clear();
                Tween::Clear();
                automation::ResetReport();
            }
}

TEST_F(ComeBackRun, AfterAContinueTheNextLandingIsReachableAndAPlayerOnTheBeatDoesNotFall)
{
    for (const std::string& song : kSongs)
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(song + ", seed " + std::to_string(seed));
            rng.seed(seed);
            UserController::SetDiamonds(10, true);
            openDemo(song);
            GameManager::Instance->StartGame();
            ASSERT_TRUE(stepUntil([] { return MovePlayer::Instance->songClock.running(); }, 10));
            // The player taps five landings, misses the sixth and goes down.
            const int missed = 6;
            Input::SetSource(std::make_unique<ScriptedInput>(taps(songZero(), 1, missed)));
            ASSERT_TRUE(
                stepUntil([] { return UIManager::Instance->uiContinue->activeInHierarchy(); }, 60 * 30));
            Input::SetSource(nullptr);
            const double stopped = MovePlayer::Instance->PlayTime();
            UIManager::Instance->uiContinue->transform()
                .Find("DiamondButton")
                ->gameObject()
                .GetComponent<Button>()
                ->onClick.Invoke();
            ASSERT_TRUE(stepUntil(courseReady, 60));
            step(30);
            GameManager::Instance->StartGame();
            const double back = MovePlayer::Instance->PlayTime();
            const double count = ComeBack::CountSeconds(PoolObject::Instance->tempoBPM);
            EXPECT_LE(back, stopped - count + 1e-6);
            // The piece stands on a tile ahead of where it went down; that tile's landing is asked next.
            const double next = ComeBack::Instance->landingSeconds();
            EXPECT_GT(next, stopped);
            EXPECT_NEAR(next, landingSeconds(landingFrom(next - 1e-3)), 1e-6);
            const Seen seen = playOnFromReturn();
            EXPECT_FALSE(seen.fell);
            EXPECT_TRUE(seen.passed);
            EXPECT_EQ(automation::CurrentReport().falls, 1);
            expectCountdown(seen, back, next, count);
            World::Clear();
            Tween::Clear();
            automation::ResetReport();
        }
}

TEST_F(ComeBackRun, APauseBeforeTheFirstTapsLeavesControlToTheCountdown)
{
    openDemo("copper-road");
    GameManager::Instance->StartGame();
    step(30);
    GameManager::Instance->PauseGame();
    step(10);
    GameManager::Instance->ResumeGame();
    ComeBack* comeBack = ComeBack::Instance;
    ASSERT_TRUE(comeBack->counting());
    // The start's own hand-over of control (1.5 s after the tap) falls inside the countdown.
    int counted = 0, withControl = 0;
    while (comeBack->counting() && counted < 60 * 10) {
        withControl += PlayerJump::Instance->isControl ? 1 : 0;
        step();
        ++counted;
    }
    EXPECT_GT(counted, 60);
    EXPECT_EQ(withControl, 0);
    EXPECT_TRUE(PlayerJump::Instance->isControl);
}

} // namespace
