// The run's panels in the checked languages at each window shape, for a song with a long name and a
// ranking of long names: the pause panel, the continue offer, the result after a completed course
// (with the rate prompt that follows it) and after a fall. Every text the frame draws stays inside
// its box, the screen and its masks.
#include "Library/webservice/ApiServer.h"
#include "ScreenLook.h"
#include "ScreensData.h"
#include "game/GameSceneFixture.h"

#include "Library/LibrarySettings.h"
#include "Library/WebService.h"
#include "app/dialogs/UIAlert.h"
#include "app/dialogs/UIBoxLoading.h"
#include "app/services/UserController.h"
#include "app/startup/Init.h"
#include "app/store/Global.h"
#include "app/store/Stored.h"
#include "game/ranking/LeaderboardTableView.h"
#include "game/screens/UIManager.h"
#include "menu/UILogin.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

#include <chrono>
#include <thread>

using namespace gametest;
using namespace platform;
using namespace screens;
using Library::WebService;

namespace {

class GameScreens : public GameScene, public ::testing::WithParamInterface<Look> {
public:
    webservice_test::ApiServer api;
    ScreenLook look;
    UIManager* ui = nullptr;

    void SetUp() override
    {
        GameScene::SetUp();
        Library::LibrarySettings settings;
        settings.apiKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
        settings.versionCode = TAMBREL_VERSION_CODE;
        settings.packageName = "com.tambrel.game";
        Library::LibrarySettings::Configure(settings);
        Init::LoadStores();
        look.Apply(GetParam());
        UserController::SetDiamonds(1234567, true);
        // The result's Next card names the catalogue's song after this one: a long one.
        Global::dataLoadSongs = LongCatalogue();
        api.reply("sv2", {200, LongLeaderboard()});
        WebService::Init("zuzavaravud", std::vector<WebService::HttpServerInfo>{{0, api.base("sv2"), "sv2"},
                                                                                {1, api.base("sv1"), "sv1"}});
        WebService::setDataState("numSaveMe", JSONNode(2));
        WebService::setDataState("showRateApp", JSONNode(true));
        // The game's scene as the game builds it: the result's ranking offers a guest the sign-in box.
        SceneController::RegisterScene("GamePlay", [] {
            BuildGamePlayScene();
            if (GameObject* canvas = GameObject::Find("Canvas")) {
                UILogin::Create(&canvas->transform());
                UIBoxLoading::Create(&canvas->transform());
            }
        });
        SceneController::RegisterScene("Menu", [] {});
        open(steadyLandings(), [] {
            GameManager::dataSong.Set("IdMusic", JSONNode("1"));
            GameManager::dataSong.Set("Name", JSONNode(LongCatalogue().Get("data").At(0).Get("Name")));
        });
        look.ApplyLanguage();
        ASSERT_TRUE(stepUntil(courseReady, 600));
        ui = UIManager::Instance;
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override
    {
        look.Close();
        GameScene::TearDown();
    }

    // Frames in wall time while the ranking's page is on its way, then a second for the panel's tweens.
    void settle(double seconds = 1.5)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int frame = 0; frame < seconds * 60 || WebServiceBusy(); ++frame) {
            if (std::chrono::steady_clock::now() > limit)
                break;
            step();
            if (WebServiceBusy())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    bool WebServiceBusy() const
    {
        if (!ui || !ui->uiComplete)
            return false;
        Transform* list =
            ui->uiComplete->transform().Find("Ranking/Leaderboard/ListArea/LeaderboardTableView");
        auto* ranking = list ? list->gameObject().GetComponent<LeaderboardTableView>() : nullptr;
        return ranking && ranking->isLoading;
    }

    void fall()
    {
        PlayerJump::Instance->isDead = true;
        PlayerJump::Instance->WhenDead();
    }
};

} // namespace

TEST_P(GameScreens, TheCourseBeforeTheStartAndTheHudInPlay)
{
    settle(0.5);
    look.Check("tap-to-start");
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    // A few landings in, with the score, combo and judgement on screen.
    for (int i = 0; i < 60 * 4; ++i)
        step();
    look.Check("in-play");
}

TEST_P(GameScreens, ThePausePanel)
{
    startRun();
    step(30);
    GameManager::Instance->PauseGame();
    settle(1);
    ASSERT_TRUE(ui->uiPause->activeInHierarchy());
    look.Check("pause");
}

TEST_P(GameScreens, TheContinueOffer)
{
    startRun();
    step(30);
    fall();
    settle(0.5);
    ASSERT_TRUE(ui->uiContinue->activeInHierarchy());
    look.Check("continue");
}

TEST_P(GameScreens, TheResultAfterACompletedCourseAndTheRatePrompt)
{
    // The built-in player plays the whole course; the prompt follows the count by 2 s.
    Input::SetSource(std::make_unique<automation::Autoplay>());
    startRun();
    ASSERT_TRUE(stepUntil([this] { return ui->uiComplete->activeInHierarchy(); }, 60 * 60));
    ASSERT_TRUE(stepUntil([] { return UIAlert::IsShowing(); }, 60 * 10));
    settle(1);
    look.Check("rate-prompt");
    UIAlert::Hide();
    settle(1);
    look.Check("result-win");
}

TEST_P(GameScreens, TheResultAfterAFall)
{
    startRun();
    for (int i = 0; i < 2; ++i)
        ui->addScore();
    fall();
    settle(0.5);
    ASSERT_TRUE(ui->uiContinue->activeInHierarchy());
    ui->uiContinue->transform().Find("NoThanks")->gameObject().GetComponent<Button>()->onClick.Invoke();
    settle(5);
    ASSERT_TRUE(ui->uiComplete->activeInHierarchy());
    look.Check("result-fall");
}

INSTANTIATE_TEST_SUITE_P(Portrait, GameScreens, ::testing::ValuesIn(LooksAt(720, 1280)), LookName());
INSTANTIATE_TEST_SUITE_P(Landscape, GameScreens, ::testing::ValuesIn(LooksAt(1280, 720)), LookName());
INSTANTIATE_TEST_SUITE_P(Desktop, GameScreens, ::testing::ValuesIn(LooksAt(1920, 1080)), LookName());
