// Every judgement is shown in the frame that makes it, at any frame rate: the word, early or late,
// a tick on the meter at the error's place; a landing missed by no tap shows the frame its window
// closes, with its mark on the tile.
#include "GameSceneFixture.h"

#include "game/hud/HitErrorMeter.h"
#include "game/hud/JudgementText.h"
#include "game/screens/UIManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace gametest;
using namespace platform;

namespace {

class LandingFeedback : public GameScene, public ::testing::WithParamInterface<int> {
protected:
    // Opens a steady course, starts it at the frame rate and returns the song's 0 on the game clock.
    double start()
    {
        open(steadyLandings());
        EXPECT_TRUE(frameUntil(GetParam(), courseReady, 10));
        GameManager::Instance->StartGame();
        MovePlayer& rig = *MovePlayer::Instance;
        EXPECT_TRUE(frameUntil(
            GetParam(), [&] { return rig.songClock.running(); }, 1));
        return Time::timeAsDouble - rig.songClock.Now();
    }

    std::string word() const { return JudgementText::Instance->word->text; }
    std::string side() const { return JudgementText::Instance->side->text; }
    int ticksShown() const
    {
        int n = 0;
        for (const auto& tick : HitErrorMeter::Instance->ticks)
            n += tick->gameObject().activeSelf();
        return n;
    }
};

} // namespace

TEST_P(LandingFeedback, ATapIsAnsweredInTheFrameThatReadsIt)
{
    const double frame = 1.0 / GetParam();
    const double songStart = start();
    // The first landing is at 2 s: a tap 60 ms late.
    const double tapAt = songStart + 2.060;
    ScriptedInput::Entry down;
    down.t = tapAt;
    down.position = Input::screenSize() * Vector2(0.5f, 0.15f);
    down.down = true;
    ScriptedInput::Entry up = down;
    up.t += 0.1;
    up.down = false;
    Input::SetSource(std::make_unique<ScriptedInput>(std::vector<ScriptedInput::Entry>{down, up}));
    ASSERT_TRUE(frameUntil(
        GetParam(), [] { return !JudgementText::Instance->word->text.empty(); }, 3));
    // Shown by the end of the frame that held the tap; above 120 fps a frame can be shorter than the
    // game's step, and the tap is read by the first step that begins after it.
    EXPECT_LE(Time::timeAsDouble - tapAt, std::max(frame, 2 * Time::fixedDeltaTime) + 1e-9);
    EXPECT_EQ(word(), "GOOD");
    EXPECT_EQ(side(), "LATE");
    EXPECT_NEAR(JudgementText::Instance->word->color.a, 1, 1e-3);
    ASSERT_EQ(ticksShown(), 1);
    const float x = RectTransform::Of(HitErrorMeter::Instance->ticks[0]->gameObject())->anchoredPosition().x;
    EXPECT_NEAR(x, HitErrorMeter::Instance->Offset(60), 0.01);
    EXPECT_GT(x, 0); // late: right of the beat
    Input::SetSource(nullptr);
}

TEST_P(LandingFeedback, ALandingWithNoTapIsMissedTheFrameItsWindowCloses)
{
    const double frame = 1.0 / GetParam();
    const double closes = start() + 2.0 + judgement::Tap.goodMs / 1000.0;
    ASSERT_TRUE(frameUntil(
        GetParam(), [] { return !JudgementText::Instance->word->text.empty(); }, 4));
    EXPECT_GE(Time::timeAsDouble, closes);
    EXPECT_LE(Time::timeAsDouble - closes, frame + Time::fixedDeltaTime + 1e-9);
    EXPECT_EQ(word(), "MISS");
    EXPECT_EQ(side(), "LATE");
    EXPECT_TRUE(PlayerJump::Instance->missMark->activeSelf());
    EXPECT_EQ(ticksShown(), 1);
    // The continue offer that follows the fall says why.
    UIManager* ui = UIManager::Instance;
    ASSERT_TRUE(frameUntil(
        GetParam(), [&] { return ui->uiContinue->activeInHierarchy(); }, 3));
    EXPECT_EQ(ui->uiContinue->transform().Find("TextWhy")->gameObject().GetComponent<Text>()->text,
              "MISS · LATE");
}

INSTANTIATE_TEST_SUITE_P(FrameRates, LandingFeedback, ::testing::Values(30, 60, 144),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "fps";
                         });
