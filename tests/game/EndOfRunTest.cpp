// The end of a run on the real game scene: the result screen's save, star reveal, count-up, Next,
// buttons, rate prompt and adventure return; the continue offer's limits, price, countdown, video
// rule, payment, decline and back key.
#include "GameSceneFixture.h"

#include "Library/WebService.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/scene/EventManager.h"
#include "app/scene/SceneController.h"
#include "app/services/UserController.h"
#include "app/startup/Init.h"
#include "app/store/ConfigApp.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "game/screens/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/Soak.h"

using namespace gametest;
using namespace platform;
using Library::WebService;

namespace {

// One 60 fps frame, about 16.7 ms. An event is only noticed after a whole step, so timings
// measured by stepping are compared with this as their tolerance.
constexpr double kFrameMs = 1000.0 / 60.0;

// Opens songs on the real game scene and measures what follows in game time, never in wall time.
// The menu is replaced by a stub that only records that it was opened and with what, so a test can
// check where the player was sent.
class EndOfRun : public GameScene {
public:
    UIManager* ui = nullptr;
    int menuOpened = 0;
    JSONNode menuParameters;

    void SetUp() override
    {
        // The base set-up has to run first: it points the data path at this test's own folder and
        // registers the game scene, and the stores are loaded after that.
        GameScene::SetUp();
        Init::LoadStores();
        // Balance reports go to a closed loopback port: they fail and are retried in the background.
        WebService::Init("zuzavaravud",
                         std::vector<WebService::HttpServerInfo>{{0, "http://127.0.0.1:9/", "sv2"}});
        // A volume other than full, so the star test can tell that the sounds follow the setting:
        // it expects 0.6 on each star's source.
        Stored::SetDataSetting("volumeSound", JSONNode(0.6));
        SceneController::RegisterScene("Menu", [this] {
            ++menuOpened;
            // A clone keeps the parameters readable by the test after the scene change is over.
            menuParameters = SceneController::parameters().Clone();
        });
    }

    void openSong(const std::string& id, bool adventure = false)
    {
        // The song's id goes in through the callback because openFile() replaces dataSong with a
        // fresh song. Anything set earlier would be lost, and the callback still runs before the
        // first frame is stepped.
        open(steadyLandings(), [&] {
            GameManager::dataSong.Set("IdMusic", JSONNode(id));
            if (adventure)
                GameManager::dataSong.Set("isAdventure", JSONNode(true));
        });
        // Up to 600 frames, ten seconds of game time, for the course to load. A failed ASSERT here
        // leaves only openSong(), not the calling test, and ui then keeps its former value.
        ASSERT_TRUE(stepUntil(courseReady, 600));
        ui = UIManager::Instance;
        ASSERT_NE(ui, nullptr);
    }

    // Gives null for a path that does not exist. textAt() and click() use the result unchecked, so
    // a renamed object in the scene ends them in a crash and not in a failed expectation.
    GameObject* find(const Ref<GameObject>& panel, const char* path) const
    {
        Transform* t = panel->transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    }
    Text* textAt(const Ref<GameObject>& panel, const char* path) const
    {
        return find(panel, path)->GetComponent<Text>();
    }
    void click(const Ref<GameObject>& panel, const char* path) const
    {
        // Raises the button's event directly, with no finger and no hit test, so a test can also
        // press a button that is greyed or hidden.
        find(panel, path)->GetComponent<Button>()->onClick.Invoke();
    }

    // The count-up's tween is looked up by this object, which is how counting() knows that it
    // runs.
    GameObject* scoreObject() const { return &ui->totalScoreTxt->gameObject(); }
    float buttonsAlpha() const { return find(ui->uiComplete, "Buttons")->GetComponent<CanvasGroup>()->alpha; }

    // Steps until done() holds and gives the game time it took, in ms (negative when it never did).
    static double msUntil(const std::function<bool()>& done, int limit = 60 * 20, double frame = 1.0 / 60.0)
    {
        const double start = Time::timeAsDouble;
        for (int i = 0; i <= limit; ++i) {
            // The condition is tested before the first step, so something that already holds takes
            // 0 ms, and a last time after the final step. The default limit is 1200 frames, 20
            // seconds.
            if (done())
                return (Time::timeAsDouble - start) * 1000.0;
            App::Step(frame);
        }
        return -1;
    }

    // False both before the count starts and after it ends. Tests therefore wait for it to become
    // true and then for it to become false; waiting for the end alone would succeed at once.
    bool counting() const { return Tween::IsTweening(scoreObject()); }
};

// The steps lie 350 ms apart and the count takes the slot after the last star: 350 × (stars + 1),
// so 350 ms with none and 1400 ms with three.
TEST_F(EndOfRun, StarsAreRevealedEvery350MsAndTheCountFollows)
{
    struct Case {
        int stars;
        std::vector<double> revealMs; // one per star
        double countMs;
    };
    for (const Case& c : std::vector<Case>{{0, {}, 350}, {3, {350, 700, 1050}, 1400}}) {
        SCOPED_TRACE(c.stars);
        openSong("1");
        ASSERT_NE(ui->audioClipCountScore, nullptr);
        ASSERT_NE(ui->audioClipCountComplete, nullptr);
        ui->setStar(c.stars, -140, -640);
        ui->totalScore = 40;
        ui->ShowUIComplete();
        EXPECT_TRUE(ui->uiComplete->activeInHierarchy());
        EXPECT_FALSE(ui->_displayGame->activeSelf());
        EXPECT_EQ(ui->totalScoreTxt->text, "0");
        const double shownAt = Time::timeAsDouble;
        for (int k = 0; k < c.stars; ++k) {
            GameObject* star = ui->totalStars[k].get();
            // Times are taken from the moment the panel was shown, as the checks inside the loop
            // use up time themselves. The first star comes at 350 and its sound at 530, so the
            // wait for the second is only 170 ms, which adds up to 700.
            const double at =
                (Time::timeAsDouble - shownAt) * 1000.0 + msUntil([&] { return star->activeSelf(); });
            EXPECT_NEAR(at, c.revealMs[k], kFrameMs);
            // Each star pops in from five times its size, and its own sound follows 180 ms later.
            EXPECT_GT(star->transform().localScale.x, 4);
            AudioSource* sound = star->GetComponent<AudioSource>();
            EXPECT_FALSE(sound->isPlaying());
            const double soundAt = msUntil([&] { return sound->isPlaying(); });
            EXPECT_NEAR(soundAt, 180, kFrameMs);
            EXPECT_FLOAT_EQ(sound->volume(), 0.6f);
        }
        const double countAt = (Time::timeAsDouble - shownAt) * 1000.0 + msUntil([&] { return counting(); });
        EXPECT_NEAR(countAt, c.countMs, kFrameMs);
        // Stars that were not earned must still be hidden once the count has begun.
        for (int k = c.stars; k < 3; ++k)
            EXPECT_FALSE(ui->totalStars[k]->activeSelf());
        // The panel has one audio source for both sounds: it holds the counting clip while the
        // number runs and the completion clip once it stops.
        AudioSource* panelSound = ui->uiComplete->GetComponent<AudioSource>();
        EXPECT_TRUE(panelSound->isPlaying());
        EXPECT_EQ(panelSound->clip, ui->audioClipCountScore);
        ASSERT_GE(msUntil([&] { return !counting(); }), 0);
        EXPECT_EQ(ui->totalScoreTxt->text, "40");
        EXPECT_EQ(panelSound->clip, ui->audioClipCountComplete);
        // The next case opens its own scene, so the objects and tweens of this one are removed
        // first.
        World::Clear();
        Tween::Clear();
    }
}

// A Good counts half a Perfect, and the third star needs 75 %. 20 and 20 give (20 + 10) / 40 = 75
// % and keep it; 19 and 21 give 29.5 / 40 = 73.75 % and lose it; 40 Goods give 50 %.
TEST_F(EndOfRun, AThirdStarAsksForAccuracyAndTheResultShowsTheJudgements)
{
    using judgement::Grade;
    struct Case {
        int perfect, good;
        int saved; // stars saved for a run that took all three
    };
    // No landing on the beat no longer earns three stars; three quarters of the way does.
    for (const Case& c : std::vector<Case>{{0, 40, 2}, {20, 20, 3}, {19, 21, 2}, {40, 0, 3}}) {
        SCOPED_TRACE(std::to_string(c.perfect) + " perfect, " + std::to_string(c.good) + " good");
        // Saved stars outlive the scene, so they are cleared for each case: the third expects 2
        // right after the second has saved 3.
        LevelData::clearData();
        openSong("1");
        for (int i = 0; i < c.perfect; ++i)
            ui->addJudgement(Grade::Perfect, i % 2 ? 10 : -10);
        for (int i = 0; i < c.good; ++i)
            ui->addJudgement(Grade::Good, 50);
        ui->setStar(3, -140, -640);
        ui->ShowUIComplete();
        // The star is taken off the run's own count as well as off the saved one, so both must
        // agree.
        EXPECT_EQ(ui->CurrentStar(), c.saved);
        EXPECT_EQ(LevelData::getStar("1"), c.saved);
        World::Clear();
        Tween::Clear();
    }
    // Accuracy only matters for the third star: two stars stay two even when nothing was judged.
    EXPECT_EQ(UIManager::StarsEarned(2, judgement::Tally{}), 2);

    openSong("1");
    // Offsets of 0 four times, 20 three times and then -36 sum to 24, over eight landings +3 ms.
    // The squared deviations sum to 2424, over eight 303, whose root is 17.4, shown as 17. The
    // miss at -200 counts for accuracy, 7.5 / 9, but not for average or spread. The Good does not
    // lengthen the combo, which stays at 7.
    for (int i = 0; i < 7; ++i)
        ui->addJudgement(Grade::Perfect, i % 2 ? 20 : 0);
    ui->addJudgement(Grade::Good, -36);
    ui->addJudgement(Grade::Miss, -200);
    ui->ShowUIComplete();
    // 7 perfect and 1 good of 9: 83.3 %; the eight that landed average +3 ms, spread 17 ms.
    EXPECT_EQ(ui->judgementsTxt->text, "ACCURACY 83.3%   BEST COMBO 7\nPerfect 7   Good 1   Miss 1\n"
                                       "Average +3 ms · spread 17 ms");
}

// The duration is score / 500 × 2 s: 250 takes 1 s and 499 takes 1.996 s. 5000 would take 20 s and
// is cut to 2 s.
TEST_F(EndOfRun, TheCountTakesTwoSecondsPer500PointsAtMostTwo)
{
    struct Case {
        int score;
        double seconds;
    };
    for (const Case& c : std::vector<Case>{{250, 1.0}, {499, 1.996}, {5000, 2.0}}) {
        SCOPED_TRACE(c.score);
        openSong("1");
        ui->totalScore = c.score;
        ui->ShowUIComplete();
        // The start is awaited in ordinary frames; only the count itself is stepped finely.
        ASSERT_GE(msUntil([&] { return counting(); }), 0);
        // Half-millisecond steps tell 1.996 s from 2 s.
        const double ms = msUntil([&] { return !counting(); }, 5000, 0.0005);
        // The lower bound also fails a count that never ended, since msUntil() then gives -1. The
        // 5000 small steps allow 2.5 s, enough for the longest count.
        EXPECT_GE(ms, c.seconds * 1000 - 0.1);
        EXPECT_LE(ms, c.seconds * 1000 + 1.5);
        EXPECT_EQ(ui->totalScoreTxt->text, std::to_string(c.score));
        World::Clear();
        Tween::Clear();
    }
}

TEST_F(EndOfRun, TheRatePromptFollowsOnlyACompletedRunWithAScore)
{
    struct Case {
        const char* name;
        bool complete;
        int landings;
        bool prompt;
    };
    for (const Case& c : std::vector<Case>{{"completed", true, 4, true},
                                           {"completed with a score of 0", true, 0, false},
                                           {"fell", false, 4, false}}) {
        SCOPED_TRACE(c.name);
        // The flag is set once the prompt has been shown and then blocks it for good, so every
        // case starts with it unset.
        Stored::SaveDataApp("isShowRateApp", JSONNode(false));
        openSong("1");
        WebService::setDataState("showRateApp", JSONNode(true));
        for (int i = 0; i < c.landings; ++i)
            ui->addScore();
        if (c.complete)
            GameManager::Instance->CompleteGame();
        else
            GameManager::Instance->GameOver();
        // The count is expected to start and end even for a score of 0, which gives all three
        // cases the same moment to measure from.
        ASSERT_GE(msUntil([&] { return counting(); }), 0);
        ASSERT_GE(msUntil([&] { return !counting(); }), 0);
        // The prompt comes 1000 ms after the buttons began to show, 2000 ms after the count.
        const double ms = msUntil([] { return UIAlert::IsShowing(); }, 60 * 3);
        if (c.prompt) {
            EXPECT_NEAR(ms, 2000, kFrameMs + 1);
            ASSERT_TRUE(UIAlert::IsShowing());
            EXPECT_EQ(UIAlert::Instance->textTitle->text, "Rate the app");
        } else {
            EXPECT_LT(ms, 0);
            // A run without a prompt must not use up the single chance to ask, so the flag stays
            // unset.
            EXPECT_FALSE(Stored::GetDataApp("isShowRateApp").AsBool());
        }
        World::Clear();
        Tween::Clear();
    }
}

TEST_F(EndOfRun, TheResultSavesOffersTheNextSongAndFadesTheButtonsIn)
{
    openSong("1");
    WebService::setDataState("showRateApp", JSONNode(true));
    startRun();
    ui->setStar(1, -315, -640);
    for (int i = 0; i < 4; ++i) {
        ui->addCombo();
        ui->addScore();
    }
    // Read before the run ends, to be compared with what the result screen saves.
    const int score = ui->CurrentScore();
    // A game over after one star keeps that star and the score, as a completed run would.
    GameManager::Instance->GameOver();
    EXPECT_LT(msUntil([&] { return ui->uiComplete->activeInHierarchy(); }), 1000 + kFrameMs + 1);
    EXPECT_EQ(LevelData::getStar("1"), 1);
    EXPECT_EQ(LevelData::getScore("1"), score);
    EXPECT_EQ(ui->bestScoreTxt->text, "Best " + std::to_string(score));
    EXPECT_EQ(textAt(ui->uiComplete, "TextNameSong")->text, "Test chart");
    EXPECT_TRUE(find(ui->uiComplete, "Buttons/Next")->activeSelf());
    EXPECT_EQ(textAt(ui->uiComplete, "Buttons/Next/Name")->text, "Copper Road");
    // The buttons are already active with their texts set, but fully transparent until the fade.
    EXPECT_FLOAT_EQ(buttonsAlpha(), 0);

    ASSERT_GE(msUntil([&] { return counting(); }), 0);
    ASSERT_GE(msUntil([&] { return !counting(); }), 0);
    // The two waits follow each other: the fade starts a second after the count, and the 400 ms
    // run from the first frame with some opacity.
    EXPECT_NEAR(msUntil([&] { return buttonsAlpha() > 0; }), 1000, kFrameMs + 1);
    EXPECT_NEAR(msUntil([&] { return buttonsAlpha() >= 1; }), 400, kFrameMs + 1);
    // A fall is no moment to ask for a rating: no prompt over this result.
    EXPECT_LT(msUntil([] { return UIAlert::IsShowing(); }, 120), 0);

    // Next puts the following song's id in dataSong and opens the same scene again; the step lets
    // the change of scene happen.
    click(ui->uiComplete, "Buttons/Next");
    step();
    EXPECT_EQ(GameManager::dataSong["IdMusic"].Value(), "2");
    EXPECT_EQ(World::ActiveSceneName(), "GamePlay");
}

TEST_F(EndOfRun, AScreenLeftOpenForTenMinutesHoldsItsMemoryAndObjects)
{
    struct Case {
        const char* screen;
        std::function<void()> reach;
    };
    // Reads ui when it is called and not when it is made, because each case's openSong() sets ui
    // to a new scene's manager.
    const auto resultShown = [this] { return ui->uiComplete->activeInHierarchy(); };
    const std::vector<Case> cases{
        // The built-in player finishes the course: the piece runs on under the result screen.
        {"result after the course",
         [&] {
             Input::SetSource(std::make_unique<automation::Autoplay>());
             ASSERT_TRUE(stepUntil(resultShown, 60 * 60));
             EXPECT_TRUE(GameManager::Instance->isComplete);
         }},
        {"result after a fall",
         [&] {
             GameManager::Instance->GameOver();
             ASSERT_TRUE(stepUntil(resultShown, 120));
         }},
        {"pause", [] { GameManager::Instance->PauseGame(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        openSong("1");
        startRun();
        c.reach();
        // Takes the built-in player away again, so that no case is left with input during the long
        // wait.
        Input::SetSource(nullptr);
        // A minute for the screen to settle: its tweens, counts and first allocations.
        step(60 * 60);
        const long kb = testing_support::ResidentKb();
        const int objects = World::ObjectCount();
        // The song clock keeps a list of its advances. Its length is noted because a list that
        // grew with every frame would be a slow leak on a screen left open.
        const size_t kept = MovePlayer::Instance->songClock.advances().size();
        // Nine more minutes at 60 frames a second, 32,400 steps, which with the settling minute
        // make ten. Resident memory may grow by less than 5 MB, and the object count may differ by
        // up to 8.
        step(9 * 60 * 60);
        EXPECT_LT(testing_support::ResidentKb() - kb, 5 * 1024);
        EXPECT_NEAR(World::ObjectCount(), objects, 8);
        EXPECT_EQ(MovePlayer::Instance->songClock.advances().size(), kept);
    }
}

// An adventure level has no buttons to choose from: the screen returns by itself to the menu's
// adventure tab, and the score goes to the adventure levels' own store.
TEST_F(EndOfRun, AnAdventureLevelGoesBackToTheMap2200MsAfterTheCount)
{
    openSong("101", true);
    ui->totalScore = 12;
    ui->ShowUIComplete();
    EXPECT_FLOAT_EQ(buttonsAlpha(), 0);
    ASSERT_GE(msUntil([&] { return counting(); }), 0);
    ASSERT_GE(msUntil([&] { return !counting(); }), 0);
    // Stops at whichever comes first, the menu or the buttons. Had the buttons faded in as for an
    // ordinary song, the wait would end early and menuOpened would still be 0.
    const double ms = msUntil([&] { return menuOpened > 0 || buttonsAlpha() > 0; }, 60 * 5);
    EXPECT_NEAR(ms, 2200, kFrameMs + 1);
    EXPECT_EQ(menuOpened, 1);
    EXPECT_EQ(menuParameters.Get("tab").Value(), "adventure");
    EXPECT_EQ(LevelDataAdventure::getScore("101"), 12);
}

// The prompt has two steps. Disliking ends it with false; liking leads to a second dialog about
// the store, and only accepting that one too answers true.
TEST_F(EndOfRun, TheRatePromptShowsOncePerInstallationWhateverTheAnswer)
{
    openSong("1");
    struct Answer {
        const char* name;
        std::function<void()> answer; // on the first dialog
        bool expected;
    };
    const std::vector<Answer> answers{
        {"dislike", [] { UIAlert::Instance->onClickCancel(); }, false},
        {"like, then cancel",
         [this] {
             UIAlert::Instance->onClickOk();
             // Both questions use the same UIAlert, so the second is recognised by its text:
             // IsShowing() alone could still mean the first.
             ASSERT_GE(msUntil([] {
                           return UIAlert::IsShowing() &&
                                  UIAlert::Instance->textMessage->text.find("store") != std::string::npos;
                       }),
                       0);
             UIAlert::Instance->onClickCancel();
         },
         false},
        {"like, then rate",
         [this] {
             UIAlert::Instance->onClickOk();
             ASSERT_GE(msUntil([] {
                           return UIAlert::IsShowing() &&
                                  UIAlert::Instance->textMessage->text.find("store") != std::string::npos;
                       }),
                       0);
             UIAlert::Instance->onClickOk();
         },
         true},
    };
    // Opened addresses are recorded, so the test can compare them at the end.
    Device::SetRecordOpenURL(true);
    ConfigApp::StoreListingUrl = "http://store.test";
    WebService::setDataState("showRateApp", JSONNode(true));
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.name);
        Stored::SaveDataApp("isShowRateApp", JSONNode(false));
        // A list and not a single flag, so that an answer given twice would show up as well.
        std::vector<bool> heard;
        ui->ShowRateApp([&](bool rated) { heard.push_back(rated); });
        ASSERT_TRUE(UIAlert::IsShowing());
        EXPECT_EQ(UIAlert::Instance->textMessage->text, "Do you like Tambrel?");
        a.answer();
        ASSERT_GE(msUntil([&] { return !heard.empty(); }), 0);
        EXPECT_EQ(heard, std::vector<bool>{a.expected});
        // The flag is set whatever the answer was, even after a dislike.
        EXPECT_TRUE(Stored::GetDataApp("isShowRateApp").AsBool());
        // Shown once: the next ask answers false at once and shows nothing.
        step(20);
        ui->ShowRateApp([&](bool rated) { heard.push_back(rated); });
        EXPECT_EQ(heard, (std::vector<bool>{a.expected, false}));
        EXPECT_FALSE(UIAlert::IsShowing());
    }
    // Of the three answers only the last one accepts the store, so exactly one address was opened.
    EXPECT_EQ(Device::OpenedURLs(),
              std::vector<std::string>{"http://store.test/store/apps/details?id=" + ConfigApp::PackageName});

    // Without the server's switch, or without the store's approval, there is no prompt at all.
    Stored::SaveDataApp("isShowRateApp", JSONNode(false));
    WebService::setDataState("showRateApp", JSONNode(false));
    // Starts as true, so that a false afterwards proves the callback was called.
    bool answered = true;
    ui->ShowRateApp([&](bool rated) { answered = rated; });
    EXPECT_FALSE(answered);
    EXPECT_FALSE(UIAlert::IsShowing());
    WebService::setDataState("showRateApp", JSONNode(true));
    WebService::setDataState("approval", JSONNode::Parse(R"({"isApproval":false,"versionCode":19})"));
    answered = true;
    ui->ShowRateApp([&](bool rated) { answered = rated; });
    EXPECT_FALSE(answered);
    // A prompt that was refused is not counted as shown, so it can still come later.
    EXPECT_FALSE(Stored::GetDataApp("isShowRateApp").AsBool());
}

TEST_F(EndOfRun, ThePanelsTextsComeFromTheLanguageTable)
{
    openSong("1");
    // The manager's own object is the root of all panels, so the paths below start there.
    GameObject* canvas = &ui->gameObject();
    struct Case {
        const char* path;
        const char* english;
    };
    const std::vector<Case> cases{
        {"PlayGame/TapToStart", "TAP TO START"},
        {"UIPanel/Pause/Title", "PAUSED"},
        {"UIPanel/Pause/Resume/Text", "RESUME"},
        {"UIPanel/Pause/Home/Text", "HOME"},
        {"UIPanel/Result/Buttons/Replay/Text", "REPLAY"},
        {"UIPanel/Result/Buttons/Home/Text", "HOME"},
        {"UIPanel/Result/Buttons/Next/Caption", "NEXT"},
        {"UIPanel/Continue/Title", "Continue?"},
        {"UIPanel/Continue/AdButton/Text", "WATCH A VIDEO"},
        {"UIPanel/Continue/NoThanks/Text", "No, thanks"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textAt(canvas, c.path)->text, c.english) << c.path;

    // Another language's table relabels a panel when it is shown next.
    Language::Data = JSONNode::Parse(R"({"txt_replay": "Rejouer", "txt_no_thanks": "Non merci"})");
    Stored::SetDataSetting("language", JSONNode("fr"));
    ui->totalScore = 3;
    ui->ShowUIComplete();
    // The panel puts the table's "Rejouer" in capitals. The table has no entry for Home or for the
    // best score, and those keep their English words.
    EXPECT_EQ(textAt(canvas, "UIPanel/Result/Buttons/Replay/Text")->text, "REJOUER");
    EXPECT_EQ(textAt(canvas, "UIPanel/Result/Buttons/Home/Text")->text, "HOME");
    EXPECT_EQ(ui->bestScoreTxt->text, "Best 3");
}

// Starts every test half a second into a run, with the piece still alive, so that fall() can end
// it at a chosen moment without playing a real miss.
class ContinueOffer : public EndOfRun {
public:
    void SetUp() override
    {
        EndOfRun::SetUp();
        openSong("1");
        startRun();
        step(30);
    }
    // The piece goes down before the third star, as a missed hop or a bomb ends it.
    void fall()
    {
        // The flag is set before WhenDead() is called, so the handler meets a piece already marked
        // as dead.
        PlayerJump::Instance->isDead = true;
        PlayerJump::Instance->WhenDead();
    }
    bool offerShowing() const { return ui->uiContinue->activeInHierarchy(); }
    std::string price() const { return textAt(ui->uiContinue, "DiamondButton/TextDescription")->text; }
    // Paying does not resume the run by itself: the offer closes and the tap-to-start overlay
    // returns, so the run has to be started again, as the player would with a tap.
    void payAndRestart()
    {
        click(ui->uiContinue, "DiamondButton");
        ASSERT_FALSE(offerShowing());
        ASSERT_TRUE(GameManager::Instance->isRevie);
        ASSERT_TRUE(GameManager::Instance->_playgame->activeSelf());
        GameManager::Instance->StartGame();
        step(5);
    }
};

// The first continue costs 1 and the second 2, so 10 diamonds become 9 and then 7. The third fall
// finds both continues used and goes straight to game over, although the balance would still pay.
TEST_F(ContinueOffer, WithTwoAllowedTheThirdFallIsGameOverAndThePriceDoubles)
{
    WebService::setDataState("numSaveMe", JSONNode(2));
    UserController::SetDiamonds(10, true);
    fall();
    ASSERT_TRUE(offerShowing());
    EXPECT_FLOAT_EQ(find(ui->uiContinue, "DiamondButton")->GetComponent<CanvasGroup>()->alpha, 1);
    EXPECT_TRUE(GameManager::Instance->isPause);
    EXPECT_FALSE(ui->_displayGame->activeSelf());
    EXPECT_EQ(price(), "-1");
    payAndRestart();
    EXPECT_EQ(UserController::GetDiamonds(), 9);
    EXPECT_FALSE(GameManager::Instance->isPause);

    fall();
    ASSERT_TRUE(offerShowing());
    EXPECT_EQ(price(), "-2");
    payAndRestart();
    EXPECT_EQ(UserController::GetDiamonds(), 7);

    fall();
    EXPECT_FALSE(offerShowing());
    EXPECT_TRUE(GameManager::Instance->isGameOver);
    EXPECT_EQ(ui->countFailGame, 3);
    EXPECT_EQ(ui->countSaveMe, 2);
    EXPECT_GE(msUntil([&] { return ui->uiComplete->activeInHierarchy(); }), 0);
}

TEST_F(ContinueOffer, TheCountdownEmptiesTheRingAndEndsTheRunAfterThreeSeconds)
{
    fall();
    ASSERT_TRUE(offerShowing());
    EXPECT_EQ(textAt(ui->uiContinue, "Title")->text, "Continue?");
    EXPECT_EQ(textAt(ui->uiContinue, "NoThanks/Text")->text, "No, thanks");
    EXPECT_EQ(textAt(ui->uiContinue, "AdButton/Text")->text, "WATCH A VIDEO");
    EXPECT_EQ(ui->_timerTxt->text, "4");
    EXPECT_FLOAT_EQ(ui->imgFill->fillAmount, 1);
    // No rewarded video is ready, so the offer has no video button.
    EXPECT_FALSE(find(ui->uiContinue, "AdButton")->activeSelf());
    step(30);
    const float fill = ui->imgFill->fillAmount;
    EXPECT_GT(fill, 0);
    EXPECT_LT(fill, 1);
    // The number is the filled part times four, rounded down. After 30 frames 0.5 of 3 s is gone,
    // the ring is at 0.833, and 3.33 shows as 3; the 4 is seen only while the ring is full.
    EXPECT_EQ(ui->_timerTxt->text, std::to_string(static_cast<int>(fill * 4)));
    // The seconds run down evenly: half a second into three, a sixth of the ring is gone.
    EXPECT_NEAR(fill, 1 - 0.5 / 3, 0.02);
    EXPECT_EQ(ui->_timerTxt->text, "3");
    const double left = msUntil([&] { return !offerShowing(); }, 60 * 5);
    // The 500 ms are the 30 frames stepped above, before this wait began.
    EXPECT_NEAR(500 + left, 3000, kFrameMs + 1);
    EXPECT_EQ(ui->_timerTxt->text, "0");
    EXPECT_TRUE(GameManager::Instance->isGameOver);
    EXPECT_NEAR(msUntil([&] { return ui->uiComplete->activeInHierarchy(); }), 1000, kFrameMs + 1);
}

// No diamonds are granted here, so a press on the price can only be refused. Neither refused press
// may close the offer or stop its countdown.
TEST_F(ContinueOffer, AShortBalanceOrAMissingVideoLeavesTheOfferRunning)
{
    fall();
    // The price stays in sight on a greyed button.
    EXPECT_EQ(price(), "-1");
    GameObject* diamonds = find(ui->uiContinue, "DiamondButton");
    ASSERT_TRUE(diamonds->activeSelf());
    ASSERT_NE(diamonds->GetComponent<CanvasGroup>(), nullptr);
    EXPECT_LT(diamonds->GetComponent<CanvasGroup>()->alpha, 0.5f);
    click(ui->uiContinue, "DiamondButton");
    EXPECT_TRUE(offerShowing());
    EXPECT_EQ(Toast::Instance->textMessage->text, "Not enough diamonds");
    // The message sits clear of the decline, on screen.
    const auto screenBox = [](GameObject& g) {
        // Corners 0 and 2 lie diagonally opposite, which is enough to describe the box. Both boxes
        // are converted to screen coordinates, so they can be compared with each other and with
        // the screen's size.
        const auto c = RectTransform::Of(g)->GetWorldCorners();
        Canvas* canvas = Canvas::RootOf(g);
        return std::pair{canvas->CanvasToScreen({c[0].x, c[0].y}), canvas->CanvasToScreen({c[2].x, c[2].y})};
    };
    const auto [toastLow, toastHigh] = screenBox(Toast::Instance->gameObject());
    const auto [declineLow, declineHigh] = screenBox(*find(ui->uiContinue, "NoThanks"));
    EXPECT_TRUE(toastLow.y > declineHigh.y || toastHigh.y < declineLow.y)
        << "toast " << toastLow.y << ".." << toastHigh.y << ", decline " << declineLow.y << ".."
        << declineHigh.y;
    EXPECT_GE(toastLow.y, 0);
    EXPECT_LE(toastHigh.y, Input::screenSize().y);
    EXPECT_TRUE(Stored::GetDataApp("numDiamonds").IsNone() || UserController::GetDiamonds() == 0);
    // The video button is hidden, but click() raises its event all the same.
    click(ui->uiContinue, "AdButton");
    EXPECT_TRUE(offerShowing());
    const std::string before = ui->_timerTxt->text;
    // The number falls by 4 in 3 s, so by 1.33 in these 60 frames, and the displayed whole number
    // has to change.
    step(60);
    EXPECT_NE(ui->_timerTxt->text, before);
    EXPECT_TRUE(Tween::IsTweening(&ui->_timerTxt->gameObject()));
    EXPECT_GE(msUntil([&] { return GameManager::Instance->isGameOver; }, 60 * 3), 0);
}

// The offer closes by itself after its countdown, so it is met again and again: ten minutes of
// runs that each end in a fall, the offer running out and the result, with nothing left behind
// from one run to the next.
TEST_F(ContinueOffer, TenMinutesOfOffersRunningOutLeaveNothingBehind)
{
    const auto run = [this] {
        openSong("1");
        startRun();
        step(60);
        fall();
        ASSERT_TRUE(offerShowing());
        ASSERT_TRUE(
            stepUntil([this] { return !offerShowing() && ui->uiComplete->activeInHierarchy(); }, 60 * 10));
        step(60);
        // Drawing is made part of every round, so anything it keeps is covered by the soak too.
        Canvas::BuildDrawList(720, 1280);
    };
    const double start = Time::timeAsDouble;
    // The first minute only warms things up before the baseline reading. An ASSERT inside run()
    // leaves just the lambda, so the loop itself has to look for a fatal failure.
    while (Time::timeAsDouble - start < 60 && !HasFatalFailure())
        run();
    const auto frame = [] { step(); };
    const testing_support::SoakReading first = testing_support::LeastOver(
        testing_support::kReadingFrames, frame, testing_support::Settle::NoRoutine);
    int runs = 0;
    // Counted from the same start as the first minute, so this adds about nine more.
    while (Time::timeAsDouble - start < 600 && !HasFatalFailure()) {
        run();
        ++runs;
    }
    // Each run builds its scene afresh, so its texts are rendered anew.
    testing_support::ExpectSteady(first,
                                  testing_support::LeastOver(testing_support::kReadingFrames, frame,
                                                             testing_support::Settle::NoRoutine),
                                  testing_support::Shown::Moving);
    // A round takes about six seconds besides loading: one of play, three of offer, one until the
    // result and one after it. More than 50 rounds show that the time was really spent on offers.
    EXPECT_GT(runs, 50);
}

TEST_F(ContinueOffer, DecliningByButtonOrBackKeyShowsTheResultAndTheBackKeyThenGoesHome)
{
    struct Way {
        const char* name;
        std::function<void(ContinueOffer&)> decline;
    };
    const std::vector<Way> ways{
        {"no thanks", [](ContinueOffer& t) { t.click(t.ui->uiContinue, "NoThanks"); }},
        {"back key", [](ContinueOffer&) { EventManager::DispatchEvent("backPressed"); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // SetUp() has already started a run for the first way. ui is set to null at the end of
        // each round, which makes the next one open a new scene.
        if (!ui) {
            openSong("1");
            startRun();
            step(30);
        }
        fall();
        ASSERT_TRUE(offerShowing());
        way.decline(*this);
        EXPECT_FALSE(offerShowing());
        // Declining shows the result at once, while an offer that runs out waits another second
        // for it.
        EXPECT_TRUE(ui->uiComplete->activeInHierarchy());
        EXPECT_TRUE(GameManager::Instance->isGameOver);
        // The game over that follows does not show the screen a second time.
        step(70);
        EXPECT_TRUE(ui->uiComplete->activeInHierarchy());
        // The same back key that declined the offer now has to leave for the menu, so the counter
        // starts from zero here.
        menuOpened = 0;
        EventManager::DispatchEvent("backPressed");
        step();
        EXPECT_EQ(menuOpened, 1);
        // An ordinary song returns to the menu without asking for a tab; only adventure levels
        // name one.
        EXPECT_TRUE(menuParameters.IsNone() || !menuParameters.HasKey("tab"));
        ui = nullptr;
        World::Clear();
        Tween::Clear();
    }
}

// The first fall may offer a video, then every n-th fall after it, until r videos have been shown.
// With r 2 and n 3 that is falls 1 and 4, and 7 is refused by the limit. A distance of 0 behaves
// like 1, and a limit of -1 means none.
TEST(ContinueVideoRule, TheVideoOptionFollowsTheServersDistanceAndLimit)
{
    struct Case {
        const char* name;
        int r, n;
        std::vector<int> withVideo; // of falls 1 to 7, a video always being ready
    };
    const std::vector<Case> cases{
        {"defaults", 2, 3, {1, 4}},
        {"distance 1", 2, 1, {1, 2}},
        {"distance 0", 3, 0, {1, 2, 3}},
        {"no limit", -1, 3, {1, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> shown;
        int countShowRewardSaveMe = 0;
        for (int fall = 1; fall <= 7; ++fall)
            if (UIManager::VideoOfferAllowed(fall, countShowRewardSaveMe, c.r, c.n)) {
                // Only offers that were made count towards the limit; falls without a video leave
                // it alone.
                ++countShowRewardSaveMe;
                shown.push_back(fall);
            }
        EXPECT_EQ(shown, c.withVideo);
    }
}

} // namespace
