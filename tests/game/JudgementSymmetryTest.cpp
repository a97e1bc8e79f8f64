// The same error early and late gives the same judgement, for taps and for the release that ends a
// hold, at 30, 60 and 144 frames a second: a table from -100 to +100 ms in 10 ms steps, and taps
// just outside the window, which miss (and fall) on either side.
#include "GameSceneFixture.h"

#include "game/rules/RunReport.h"
#include "game/screens/UIManager.h"

#include <map>

using namespace gametest;
using namespace platform;

namespace {

// Beat 0, then landings whose tiles are all tap tiles.
std::vector<int> tapBeats()
{
    std::vector<int> ms{0};
    for (int i = 0; i < 14; ++i)
        ms.push_back(2000 + i * 500);
    return ms;
}

// Two hold tiles (landed on at 2000 and 4000 ms, ended at 3500 and 5500 ms), then tap tiles.
std::vector<int> holdBeats()
{
    std::vector<int> ms{0, 2000, 3500, 4000, 5500};
    for (int i = 0; i < 10; ++i)
        ms.push_back(6000 + i * 500);
    return ms;
}

struct Outcome {
    int perfect = 0, good = 0, miss = 0;
    bool fell = false;
    bool operator==(const Outcome& o) const
    {
        return perfect == o.perfect && good == o.good && miss == o.miss && fell == o.fell;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o)
{
    return out << "perfect " << o.perfect << ", good " << o.good << ", miss " << o.miss
               << (o.fell ? ", fell" : "");
}

class JudgementSymmetry : public GameScene, public ::testing::WithParamInterface<int> {
protected:
    // Plays `beats` at `fps`: each tap `tapErrorMs` off its beat; on a hold tile the finger stays
    // down and lets go `releaseErrorMs` off the beat that ends the hold.
    Outcome play(const std::vector<int>& beats, int tapErrorMs, int releaseErrorMs)
    {
        const int fps = GetParam();
        automation::ResetReport();
        open(landings(beats));
        EXPECT_TRUE(frameUntil(fps, courseReady, 10));
        GameManager::Instance->StartGame();
        MovePlayer& rig = *MovePlayer::Instance;
        EXPECT_TRUE(frameUntil(
            fps, [&] { return rig.songClock.running(); }, 1));
        const double songStart = Time::timeAsDouble - rig.songClock.Now();
        PoolObject& pool = *PoolObject::Instance;
        const Vector2 finger = Input::screenSize() * Vector2(0.5f, 0.15f);
        std::vector<ScriptedInput::Entry> entries;
        auto press = [&](double ms, bool down) {
            ScriptedInput::Entry e;
            e.t = songStart + ms / 1000.0;
            e.position = finger;
            e.down = down;
            entries.push_back(e);
        };
        for (size_t i = 1; i < beats.size(); ++i) {
            press(beats[i] + tapErrorMs, true);
            if (pool.IsHoldTile(static_cast<int>(i))) {
                press(beats[i + 1] + releaseErrorMs, false);
                ++i;
            } else {
                press(beats[i] + tapErrorMs + 100, false);
            }
        }
        Input::SetSource(std::make_unique<ScriptedInput>(entries));
        EXPECT_TRUE(frameUntil(
            fps,
            [] {
                GameManager* game = GameManager::Instance;
                return game && (game->isComplete || game->isGameOver || game->isPause);
            },
            20));
        Input::SetSource(nullptr);
        const judgement::Tally& tally = UIManager::Instance->tally;
        return {tally.perfect, tally.good, tally.miss, automation::CurrentReport().falls > 0};
    }
};

judgement::Grade expected(int errorMs, const judgement::Windows& w)
{
    return judgement::Judge(errorMs, w);
}

} // namespace

TEST_P(JudgementSymmetry, TapsEarlyAndLateAreJudgedAlike)
{
    const int taps = static_cast<int>(tapBeats().size()) - 1;
    std::map<int, Outcome> outcomes;
    for (int e = -130; e <= 130; e += 10) {
        if (std::abs(e) > 100 && std::abs(e) < 120)
            continue;
        SCOPED_TRACE("taps " + std::to_string(e) + " ms off the beat");
        const Outcome o = play(tapBeats(), e, 0);
        outcomes[e] = o;
        switch (expected(e, judgement::Tap)) {
        case judgement::Grade::Perfect:
            EXPECT_EQ(o, (Outcome{taps, 0, 0, false}));
            break;
        case judgement::Grade::Good:
            EXPECT_EQ(o, (Outcome{0, taps, 0, false}));
            break;
        case judgement::Grade::Miss:
            // The first landing misses and the piece falls, early or late.
            EXPECT_EQ(o, (Outcome{0, 0, 1, true}));
            break;
        }
    }
    for (const auto& [e, o] : outcomes)
        if (e > 0)
            EXPECT_EQ(o, outcomes.at(-e)) << e << " ms late against early";
}

TEST_P(JudgementSymmetry, ReleasesEarlyAndLateAreJudgedAlike)
{
    const int landings = static_cast<int>(holdBeats().size()) - 1;
    const int releases = 2;
    std::map<int, Outcome> outcomes;
    for (int e = -100; e <= 100; e += 10) {
        SCOPED_TRACE("releases " + std::to_string(e) + " ms off the end of the hold");
        const Outcome o = play(holdBeats(), 0, e);
        outcomes[e] = o;
        // Within the window the hop leaves on the beat whenever the finger lets go: the run goes on.
        if (expected(e, judgement::Release) == judgement::Grade::Perfect)
            EXPECT_EQ(o, (Outcome{landings, 0, 0, false}));
        else
            EXPECT_EQ(o, (Outcome{landings - releases, releases, 0, false}));
    }
    for (const auto& [e, o] : outcomes)
        if (e > 0)
            EXPECT_EQ(o, outcomes.at(-e)) << e << " ms late against early";
    // Past the window both sides miss; letting go too soon drops the piece, holding on too long
    // leaves it to hop on the beat as the finger still holds.
    EXPECT_EQ(play(holdBeats(), 0, -200), (Outcome{1, 0, 1, true}));
    EXPECT_EQ(play(holdBeats(), 0, 200), (Outcome{landings - releases, 0, releases, false}));
}

INSTANTIATE_TEST_SUITE_P(FrameRates, JudgementSymmetry, ::testing::Values(30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "fps";
                         });
