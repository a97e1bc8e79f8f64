// HUD and scoring: landing points with combos, hold ticks, the combo banner's texts, a miss, and
// the star icons, on the real game scene.
#include "GameSceneFixture.h"

#include "game/hud/ComboText.h"
#include "game/hud/HoldScreenText.h"
#include "game/screens/UIManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace gametest;
using namespace platform;

namespace {

class Hud : public GameScene {
public:
    UIManager* ui = nullptr;
    void SetUp() override
    {
        GameScene::SetUp();
        open(steadyLandings());
        ASSERT_TRUE(stepUntil(courseReady, 600));
        ui = UIManager::Instance;
        ASSERT_NE(ui, nullptr);
    }
    // A landing as the piece reports it: on the beat or not, then the landing score.
    void land(bool onBeat)
    {
        if (onBeat)
            ui->addCombo();
        else
            ui->clearCombo();
        ui->addScore();
    }
    std::string banner() const { return ComboText::Instance->text->text; }
    float bannerAlpha() const { return ComboText::Instance->text->color.a; }
};

} // namespace

TEST_F(Hud, LandingsScoreTheComboCount)
{
    struct Case {
        bool onBeat;
        int points;
    };
    const std::vector<Case> landingsInOrder{{false, 1}, {true, 1},  {true, 2},
                                            {true, 3},  {false, 1}, {true, 1}};
    int expected = 0;
    for (const Case& c : landingsInOrder) {
        land(c.onBeat);
        expected += c.points;
        EXPECT_EQ(ui->CurrentScore(), expected);
        EXPECT_EQ(ui->scoreTxt->text, std::to_string(expected));
    }
}

TEST_F(Hud, ThreeHoldTicksAddSixAndShowPlusThree)
{
    int frames = 0;
    while (HoldScreenText::Instance->holdScreenScore() < 3 && frames < 60) {
        step();
        ui->addScoreHoldScreen();
        ++frames;
    }
    EXPECT_EQ(HoldScreenText::Instance->holdScreenScore(), 3);
    EXPECT_EQ(ui->CurrentScore(), 1 + 2 + 3);
    EXPECT_EQ(HoldScreenText::Instance->text->text, "+3");
    EXPECT_EQ(ui->scoreTxt->text, "6");
    // About 0.1 s a tick: three ticks take between 0.3 and 0.35 s of frames.
    EXPECT_GE(frames, 18);
    EXPECT_LE(frames, 21);

    // The end of the hold bows the counter out and resets it 600 ms later.
    ui->addTotalScore();
    step(45);
    EXPECT_EQ(HoldScreenText::Instance->holdScreenScore(), 0);
    EXPECT_NEAR(HoldScreenText::Instance->text->color.a, 0, 1e-3);
}

TEST_F(Hud, BannerTextsFollowTheCombo)
{
    const std::vector<std::string> shown{"",      "",      "NICE",  "NICE",        "NICE",
                                         "GREAT", "GREAT", "GREAT", "PERFECT\n×9", "PERFECT\n×10"};
    for (size_t i = 0; i < shown.size(); ++i) {
        land(true);
        // The banner follows 630 ms after the landing.
        step(40);
        EXPECT_EQ(banner(), shown[i]) << "landing " << i + 1;
        if (!shown[i].empty()) {
            EXPECT_NEAR(bannerAlpha(), 1, 1e-3);
            EXPECT_TRUE(GameManager::Instance->onMeteor);
        }
    }
    // The pop (to 1.4 and back) settles at full size within 0.25 s ...
    step(15);
    EXPECT_NEAR(ComboText::Instance->transform().localScale.x, 1, 1e-3);
    // ... and 600 ms after the banner it has faded away.
    step(45);
    EXPECT_NEAR(bannerAlpha(), 0, 1e-3);
}

TEST_F(Hud, AMissHidesTheBannerAndStopsTheMeteors)
{
    for (int i = 0; i < 4; ++i)
        land(true);
    step(39);
    EXPECT_EQ(banner(), "NICE");
    EXPECT_GT(bannerAlpha(), 0.5f);
    EXPECT_TRUE(GameManager::Instance->onMeteor);

    land(false);
    EXPECT_FALSE(GameManager::Instance->onMeteor);
    EXPECT_EQ(ui->countCombo, 0);
    step(25); // the 0.35 s fade
    EXPECT_NEAR(bannerAlpha(), 0, 1e-3);
    // Two on-beat landings after the miss show nothing; the PERFECT count starts over too.
    land(true);
    land(true);
    step(40);
    EXPECT_NEAR(bannerAlpha(), 0, 1e-3);
    EXPECT_EQ(ComboText::Instance->perfect, 0);
}

TEST_F(Hud, StarIconsFlyIntoTheirSlots)
{
    EXPECT_EQ(ui->setStar(0, -315, -640), nullptr);
    EXPECT_EQ(ui->CurrentStar(), 0);
    for (const auto& icon : ui->starsDuration)
        EXPECT_FALSE(icon->gameObject().activeSelf());

    GameObject* icon = ui->setStar(1, -315, -640);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(ui->CurrentStar(), 1);
    EXPECT_TRUE(icon->activeSelf());
    RectTransform* rect = RectTransform::Of(*icon);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(-315, -640));
    step();
    const Vector2 goal = RectTransform::Of(ui->starImg[0]->gameObject())->anchoredPosition();
    const Vector2 moved = rect->anchoredPosition() - Vector2(-315, -640);
    EXPECT_NEAR(std::sqrt(moved.x * moved.x + moved.y * moved.y), 8, 1e-3); // 8 units a frame
    ASSERT_TRUE(stepUntil([&] { return !ui->starUI; }, 600));
    EXPECT_EQ(rect->anchoredPosition(), goal);
}

TEST_F(Hud, BackKeyPausesAndResumesOnlyOnceTheRunHasStarted)
{
    ui->backPressed();
    EXPECT_FALSE(GameManager::Instance->isPause);
    GameManager::Instance->StartGame();
    step();
    ui->backPressed();
    EXPECT_TRUE(GameManager::Instance->isPause);
    EXPECT_TRUE(ui->uiPause->activeInHierarchy());
    ui->backPressed();
    EXPECT_FALSE(GameManager::Instance->isPause);
    EXPECT_FALSE(ui->_uiPanel->activeSelf());
}
