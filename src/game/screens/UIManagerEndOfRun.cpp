// UIManager, the end of a run: the result screen (the save, the star reveal, the count-up, the next
// song, the rate prompt, the adventure return) and the continue offer after a fall (countdown,
// diamond price, rewarded video).
#include "game/screens/UIManager.h"

#include "Library/Download.h"
#include "Library/Timer.h"
#include "Library/WebService.h"
#include "app/dialogs/FadeCanvas.h"
#include "app/dialogs/Toast.h"
#include "app/dialogs/UIAlert.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/scene/SceneController.h"
#include "app/services/AdsController.h"
#include "app/services/NetworkController.h"
#include "app/services/UserController.h"
#include "app/store/ConfigApp.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "game/hud/CountScoreComplete.h"
#include "game/hud/CountText.h"
#include "game/replay/Replay.h"
#include "game/run/GameManager.h"
#include "game/run/RunDriver.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace platform;
using Library::Timer;

namespace {

// Time between two stars, and between the last star and the start of the count-up.
constexpr double kRevealStepMs = 350;
// A miss drops the piece within a hop and a fall (well under a second): a miss longer ago than this
// did not make the fall the continue offer follows.
constexpr double kMissReasonSeconds = 1.5;
// Just short of the 0.2 s pop, so the sound comes as the star settles.
constexpr double kStarSoundDelayMs = 180;
constexpr float kStarPopFrom = 5;
constexpr float kStarPopTime = 0.2f;
// Scores below this count up at 2 s per 500 points; from it on the count takes 2 s.
constexpr int kSlowCountScore = 500;
// Seconds; the ceiling of the count-up, however high the score.
constexpr float kLongestCount = 2;
// These delays follow one another: after the count ends the buttons wait 1 s, the rate prompt
// another 1 s, and an adventure level leaves 0.2 s later, about 2.2 s in all.
constexpr double kButtonsDelayMs = 1000;
constexpr float kButtonsFade = 0.4f;
constexpr double kRatePromptDelayMs = 1000;
constexpr double kAdventureReturnMs = 200;
// The number falls from 4 to 0 in 3 seconds, so the figures shown are not seconds.
constexpr float kCountdownFrom = 4;
constexpr float kCountdownTime = 3;
constexpr int kToastMs = 3000;
constexpr float kUnpayableAlpha = 0.4f;

void setActive(const Ref<GameObject>& object, bool value)
{
    if (object)
        object->SetActive(value);
}

// Null when the panel is unset or the path leads nowhere, so callers can test one pointer. The
// path may pass through several levels, as in "Buttons/Next/Name".
GameObject* child(const Ref<GameObject>& panel, const char* path)
{
    if (!panel)
        return nullptr;
    Transform* t = panel->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// Adds one more null case: the object exists but lacks the component.
template <typename T> T* childComponent(const Ref<GameObject>& panel, const char* path)
{
    GameObject* g = child(panel, path);
    return g ? g->GetComponent<T>() : nullptr;
}

float volumeSound()
{
    return Stored::GetDataSetting("volumeSound").AsFloat();
}

// A null clip means "play the clip the source already has", which revealStar relies on. The volume
// is read from the settings at each play, so a change takes effect with the next sound.
void playAt(AudioSource* source, const std::shared_ptr<AudioClip>& clip)
{
    if (!source)
        return;
    if (clip)
        source->clip = clip;
    source->SetVolume(volumeSound());
    source->Play();
}

// A server switch read as an integer; `fallback` when the data state does not hold it.
int dataStateInt(const char* key, int fallback)
{
    JSONNode value = Library::WebService::getDataState(key);
    return value.IsNone() ? fallback : value.AsInt();
}

bool isAdventureSong()
{
    return GameManager::dataSong["isAdventure"].AsBool();
}

// The diamond option keeps its price in sight either way; one the balance cannot pay is greyed.
void showDiamondOption(GameObject* button, bool payable)
{
    // Only the alpha changes here, so a greyed option can still be tapped and onSaveMeByDiamond
    // answers with a toast. The CanvasGroup is reused because the offer can return several times
    // in a run.
    if (!button)
        return;
    CanvasGroup* group = button->GetComponent<CanvasGroup>();
    if (!group)
        group = button->AddComponent<CanvasGroup>();
    group->alpha = payable ? 1.0f : kUnpayableAlpha;
}

// A text's "{1}" filled in (Language::Format fills "{0}").
std::string withSecond(std::string text, const std::string& value)
{
    // Replaces the first "{1}" only, 3 being the marker's length; a text without the marker comes
    // back unchanged.
    const size_t at = text.find("{1}");
    if (at != std::string::npos)
        text.replace(at, 3, value);
    return text;
}

// Scene parameters that make the menu open on its adventure tab.
JSONNode adventureTab()
{
    JSONNode params = JSONNode::NewObject();
    params.Set("tab", JSONNode("adventure"));
    return params;
}

} // namespace

void UIManager::ShowUIComplete()
{
    // The result screen is final: a game over that follows a decline shows nothing new.
    if (resultShown)
        return;
    resultShown = true;

    // Hidden with a fade of zero length before the panel appears; onCountComplete fades the group
    // back in.
    GameObject* buttons = child(uiComplete, "Buttons");
    if (buttons)
        FadeCanvas::FadeOut(buttons, 0, {}, this);

    // Replaces the stars taken with the stars earned before anything uses the number, so the save,
    // the run report and the reveal below all agree.
    numStars = StarsEarned(numStars, tally);
    if (judgementsTxt)
        judgementsTxt->text = JudgementSummary();

    JSONNode song = GameManager::dataSong;
    std::string newBestOf;
    if (song.HasKey("IdMusic")) {
        const std::string id = song["IdMusic"].Value();
        const bool adventure = song["isAdventure"].AsBool();
        // Must be read before setScoreStar stores this run, or the comparison below would be with
        // the run's own score.
        const int before = adventure ? LevelDataAdventure::getScore(id) : LevelData::getScore(id);
        // A watched replay shows its result and keeps none of it: no score, stars or unlock.
        const bool watching = automation::WatchingReplay();
        // A higher score is a new best. An equal one counts only when no best replay is on disk
        // for the song, so that a missing recording can still be made.
        if (!watching &&
            (totalScore > before || (totalScore == before && !std::filesystem::exists(Replay::BestPath(id)))))
            newBestOf = id;
        int best = 0;
        if (adventure) {
            if (!watching) {
                LevelDataAdventure::setScoreStar(id, numStars, totalScore);
                LevelDataAdventure::advanceLevelUnlock(song, totalScore);
            }
            // Asked for after the unlock above, so the lookup runs on progress that already
            // includes this run.
            dataSongNext = LevelDataAdventure::getSongNext(id);
            // Read back after the save, so the "best" line includes this run; for a watched replay
            // it shows the stored best.
            best = LevelDataAdventure::getScore(id);
        } else {
            if (!watching)
                LevelData::setScoreStar(id, numStars, totalScore);
            dataSongNext = LevelData::getSongNext(id);
            best = LevelData::getScore(id);
        }
        if (bestScoreTxt)
            bestScoreTxt->text = Language::Format(Language::Get("txt_best"), std::to_string(best));
        // With no next song the button is hidden; otherwise it gets its name at once and its
        // picture when the download is done.
        if (GameObject* next = child(uiComplete, "Buttons/Next")) {
            if (!dataSongNext.IsNone()) {
                if (Text* name = childComponent<Text>(uiComplete, "Buttons/Next/Name"))
                    name->text = dataSongNext["Name"].Value();
                next->SetActive(true);
                Library::Download::downloadImage(
                    this, childComponent<Image>(uiComplete, "Buttons/Next/IconSong/Mask/Image"),
                    dataSongNext["Image"].Value());
            } else {
                next->SetActive(false);
            }
        }
    }

    // Replay shows at once (the other buttons fade in after the count); an adventure level shows none.
    if (GameObject* replay = child(uiComplete, "Buttons/Replay"))
        replay->SetActive(!isAdventureSong());

    // newBestOf is empty unless this run set a new best, and otherwise holds the song's id.
    automation::NoteRunEnded(totalScore, numStars, newBestOf);

    // Score and stars are reset while the panel is still hidden, so it opens at 0 with no stars
    // and the animation fills them in.
    if (totalScoreTxt)
        totalScoreTxt->text = "0";
    for (const Ref<GameObject>& star : totalStars)
        setActive(star, false);
    setActive(_displayGame, false);
    setActive(uiPause, false);
    setActive(uiContinue, false);
    setActive(_uiPanel, true);
    setActive(uiComplete, true);

    // One tick per star and one more for the count-up. With 2 stars, ticks 1 and 2 reveal them at
    // 350 and 700 ms and tick 3 starts the count at 1050 ms; with none, the single tick starts the
    // count.
    Timer::PerformWithDelay(
        kRevealStepMs,
        [this](const Timer::EventTimer& e) {
            if (e.count <= numStars)
                revealStar(e.count);
            else
                countScore();
        },
        numStars + 1, this);
}

// Only the third star depends on accuracy: three taken at 74.9% earn 2, at 75% they earn 3, and
// one or two taken are kept whatever the accuracy.
int UIManager::StarsEarned(int starsTaken, const judgement::Tally& tally)
{
    if (starsTaken >= 3 && tally.accuracyPercent() < thirdStarAccuracy)
        return 2;
    return starsTaken;
}

std::string UIManager::JudgementSummary() const
{
    auto fixed = [](double value, int decimals) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        return std::string(text);
    };
    // Rounded before the sign is chosen, so a mean of 0.4 ms prints as "0" and not "+0".
    const double mean = std::round(tally.meanMs());
    const std::string signedMean = (mean > 0 ? "+" : "") + fixed(mean, 0);
    const std::string upper[] = {Language::ToUpper(Language::Get("result_accuracy")),
                                 Language::ToUpper(Language::Get("result_best_combo"))};
    return upper[0] + " " + fixed(tally.accuracyPercent(), 1) + "%   " + upper[1] + " " +
           std::to_string(bestCombo) + "\n" + Language::Get("judgement_perfect") + " " +
           std::to_string(tally.perfect) + "   " + Language::Get("judgement_good") + " " +
           std::to_string(tally.good) + "   " + Language::Get("judgement_miss") + " " +
           std::to_string(tally.miss) + "\n" +
           withSecond(Language::Format(Language::Get("result_timing"), signedMean),
                      fixed(tally.spreadMs(), 0));
}

// A lost run ends on the same result screen. After a decline the screen is already up, and
// resultShown makes this call do nothing.
void UIManager::ShowUIGameover()
{
    ShowUIComplete();
}

// Takes a star number from 1; one beyond the slots in the scene is skipped, while the timer that
// calls this still goes on to the count-up.
void UIManager::revealStar(int index)
{
    if (index < 1 || index > static_cast<int>(totalStars.size()) || !totalStars[index - 1])
        return;
    GameObject* star = totalStars[index - 1].get();
    star->SetActive(true);
    const Vector3 own = star->transform().localScale;
    // The star shrinks from scale 5 to its own scale, read just before; z starts at its own value,
    // so only width and height move.
    Tween::ScaleFrom(star, Vector3(kStarPopFrom, kStarPopFrom, own.z), kStarPopTime).SetEase(Ease::Linear);
    // Captured as a Ref and tested in the callback, since the star may be gone by the time the
    // sound is due.
    Ref<GameObject> target = star;
    Timer::PerformWithDelay(
        kStarSoundDelayMs,
        [target](const Timer::EventTimer&) {
            if (target)
                playAt(target->GetComponent<AudioSource>(), nullptr);
        },
        1, this);
}

void UIManager::countScore()
{
    if (uiComplete)
        playAt(uiComplete->GetComponent<AudioSource>(), audioClipCountScore);
    // A score of 250 counts for 250 × 2 / 500 = 1 s and 499 for just under 2 s, which meets the
    // fixed 2 s at 500 without a jump.
    const float time = totalScore < kSlowCountScore ? totalScore * 2.0f / kSlowCountScore : kLongestCount;
    CountScoreComplete* count =
        totalScoreTxt ? totalScoreTxt->gameObject().GetComponent<CountScoreComplete>() : nullptr;
    // Without the counting component the sequence goes straight to its end, so the buttons or the
    // return to the map still come.
    if (!count) {
        onCountComplete();
        return;
    }
    count->Play(
        totalScore, time,
        [this](int value) {
            if (totalScoreTxt)
                totalScoreTxt->text = std::to_string(value);
        },
        [this] { onCountComplete(); });
}

// Plays the closing sound, then runs the last steps as nested timers: buttons, rate prompt, and
// for an adventure level the return to the menu.
void UIManager::onCountComplete()
{
    if (uiComplete)
        playAt(uiComplete->GetComponent<AudioSource>(), audioClipCountComplete);
    Timer::PerformWithDelay(
        kButtonsDelayMs,
        [this](const Timer::EventTimer&) {
            const bool adventure = isAdventureSong();
            // An adventure level leaves by itself, so its buttons stay faded out.
            if (!adventure)
                if (GameObject* buttons = child(uiComplete, "Buttons"))
                    FadeCanvas::FadeIn(buttons, kButtonsFade, {}, this);
            Timer::PerformWithDelay(
                kRatePromptDelayMs,
                [this, adventure](const Timer::EventTimer&) {
                    // Only a player who just finished a song is asked what they think of the game:
                    // never over a fall or an empty score.
                    const GameManager* game = GameManager::Instance;
                    if (game && game->isComplete && !game->isGameOver && totalScore > 0)
                        ShowRateApp([](bool) {});
                    // Unowned: the way back to the map does not depend on this screen.
                    if (adventure) {
                        Timer::PerformWithDelay(kAdventureReturnMs, [](const Timer::EventTimer&) {
                            SceneController::GotoScene("Menu", adventureTab());
                        });
                    }
                },
                1, this);
        },
        1, this);
}

// The callback gets true only when the player accepts both dialogs; a failed condition or a
// refusal at either gives false. A watched replay never asks.
void UIManager::ShowRateApp(std::function<void(bool)> callback)
{
    const bool allowed = !automation::WatchingReplay() && NetworkController::CheckApproval() &&
                         Library::WebService::getDataState("showRateApp").AsBool() &&
                         !Stored::GetDataApp("isShowRateApp").AsBool();
    if (!allowed) {
        callback(false);
        return;
    }
    // Saved before the dialog opens, so the question is not repeated even if the player refuses or
    // quits while it is up.
    Stored::SaveDataApp("isShowRateApp", JSONNode(true));
    const std::string title = Language::Get("txt_rate_app");
    UIAlert::Show(
        title, Language::Format(Language::Get("like_app"), ConfigApp::AppName),
        {Language::Get("txt_i_like"), Language::Get("txt_dislike")},
        [callback, title] {
            // Only a player who said they like the game sees this second dialog, which leads to
            // the rating.
            UIAlert::Show(
                title, Language::Format(Language::Get("rate_app"), ConfigApp::AppName),
                {Language::Get("txt_rate"), Language::Get("txt_cancel")},
                [callback] {
                    NetworkController::RateApp();
                    callback(true);
                },
                [callback] { callback(false); });
        },
        [callback] { callback(false); });
}

void UIManager::Replay()
{
    GameManager::Restart();
}

// An adventure song returns to the adventure tab it belongs to, any other to the menu without
// parameters.
void UIManager::Home()
{
    if (isAdventureSong())
        SceneController::GotoScene("Menu", adventureTab());
    else
        SceneController::GotoScene("Menu");
}

void UIManager::Next()
{
    if (dataSongNext.IsNone())
        return;
    // Set before the scene change, because the new scene's interface reads dataSong when it
    // starts.
    GameManager::dataSong = dataSongNext;
    SceneController::GotoScene("GamePlay");
}

// Shows the offer to go on after a fall, or ends the run when no offers are left. The order
// matters: the counters and the price are updated first, since the options shown are chosen from
// them.
void UIManager::ShowUIContinue()
{
    // Counts each fall that gets here, even one that ends without an offer; VideoOfferAllowed uses
    // it to space out the videos.
    countFailGame += 1;
    const int numSaveMe = dataStateInt("numSaveMe", -1);
    // -1, also the fallback, means no limit. With a limit of 2, the first two falls get an offer
    // and the third goes straight to GameOver.
    if (numSaveMe != -1 && countSaveMe >= numSaveMe) {
        if (GameManager::Instance)
            GameManager::Instance->GameOver();
        return;
    }
    countSaveMe += 1;
    const int r = dataStateInt("numShowRewardSaveMe", 2);
    const int n = dataStateInt("distanceShowRewardSaveMe", 3);

    // A fall that a miss made says which: a fall long after a miss (a bomb) says nothing.
    if (Text* why = childComponent<Text>(uiContinue, "TextWhy"))
        why->text = lastMissAt >= 0 && Time::timeAsDouble - lastMissAt < kMissReasonSeconds ? lastMiss : "";

    // Doubled before the price is shown or compared. From the initial 0.5 the offers cost 1, 2, 4,
    // 8 and so on, and the price rises even if the previous continue was taken by video.
    numDiamondSaveMe *= 2;
    if (Text* price = childComponent<Text>(uiContinue, "DiamondButton/TextDescription"))
        price->text = "-" + std::to_string(static_cast<int>(numDiamondSaveMe));
    showDiamondOption(child(uiContinue, "DiamondButton"), DiamondsCoverPrice());

    // With the fallback values r = 2 and n = 3 and a video ready each time, falls 1 and 4 offer
    // one; fall 7 fits the spacing but the two allowed are used up.
    const bool video =
        AdsController::CheckHasAdsReward() && VideoOfferAllowed(countFailGame, countShowRewardSaveMe, r, n);
    // Counts videos offered, not videos watched.
    if (video)
        countShowRewardSaveMe += 1;
    if (GameObject* adButton = child(uiContinue, "AdButton"))
        adButton->SetActive(video);
    // The decline sits right under the last choice shown, so no gap opens when there is no video.
    if (GameObject* decline = child(uiContinue, "NoThanks"))
        if (GameObject* above = child(uiContinue, video ? "AdButton" : "DiamondButton")) {
            RectTransform* aboveRect = RectTransform::Of(*above);
            RectTransform* declineRect = RectTransform::Of(*decline);
            // Works from centre to centre with a gap of 20: an option at y = -100 that is 80 high
            // and a decline 40 high give -100 - 40 - 20 - 20 = -180. The x position is kept.
            declineRect->SetAnchoredPosition({declineRect->anchoredPosition().x,
                                              aboveRect->anchoredPosition().y - aboveRect->sizeDelta().y / 2 -
                                                  declineRect->sizeDelta().y / 2 - 20});
        }

    setActive(_displayGame, false);
    setActive(_uiPanel, true);
    setActive(uiContinue, true);

    CountText* countdown = _timerTxt ? _timerTxt->gameObject().GetComponent<CountText>() : nullptr;
    if (_timerTxt)
        _timerTxt->text = "4";
    if (imgFill)
        imgFill->fillAmount = 1;
    // Without the counting component the offer has no time limit and waits for a button.
    if (!countdown)
        return;
    // The ring follows the exact value and the text drops the fraction: at 2.6 the fill is 0.65
    // and the number reads 2.
    countdown->Play(
        kCountdownFrom, 0, kCountdownTime,
        [this](float value) {
            if (imgFill)
                imgFill->fillAmount = value / kCountdownFrom;
            if (_timerTxt)
                _timerTxt->text = std::to_string(static_cast<int>(value));
        },
        [this] {
            if (_timerTxt)
                _timerTxt->text = "0";
            // Running out of time closes the offer and ends the run, as declining does; here the
            // result screen is left to GameOver.
            HideUIContinue();
            if (GameManager::Instance)
                GameManager::Instance->GameOver();
        });
}

// Uses the same whole-number price as the label and the charge, so the greyed look matches what
// onSaveMeByDiamond will do.
bool UIManager::DiamondsCoverPrice() const
{
    return automation::WatchingReplay() ||
           UserController::GetDiamonds() >= static_cast<int>(numDiamondSaveMe);
}

bool UIManager::VideoOfferAllowed(int countFailGame, int countShowRewardSaveMe, int r, int n)
{
    // Testing n < 2 first keeps a zero out of the remainder; n = 1 needs it too, since a remainder
    // by 1 is always 0 and would allow no fall. With n = 3, falls 1, 4 and 7 pass the spacing
    // test.
    return (n < 2 || countFailGame % n == 1) && (r == -1 || countShowRewardSaveMe < r);
}

// The countdown is stopped first, because reaching its end calls GameOver and must not happen once
// the player has chosen.
void UIManager::HideUIContinue()
{
    if (_timerTxt)
        if (CountText* countdown = _timerTxt->gameObject().GetComponent<CountText>())
            countdown->Stop();
    setActive(_uiPanel, false);
    setActive(uiContinue, false);
}

void UIManager::onSaveMeByAds()
{
    CountText* countdown = _timerTxt ? _timerTxt->gameObject().GetComponent<CountText>() : nullptr;
    // Paused while the video is up, so the offer cannot run out behind it. The second callback
    // resumes it, and the player can still choose.
    if (countdown)
        countdown->Pause();
    // The callbacks can arrive after this screen is gone, so they hold a Ref and test it before
    // use.
    Ref<UIManager> self = this;
    AdsController::ShowRewardedVideo(
        [self] {
            if (!self)
                return;
            self->HideUIContinue();
            if (GameManager::Instance)
                GameManager::Instance->SaveMe();
        },
        [self] {
            if (self && self->_timerTxt)
                if (CountText* countdown = self->_timerTxt->gameObject().GetComponent<CountText>())
                    countdown->Resume();
        });
}

void UIManager::onSaveMeByDiamond()
{
    // A watched replay takes the continue its run paid for and spends nothing of the watcher's.
    if (!automation::WatchingReplay() &&
        !UserController::UpdateDiamonds(static_cast<int>(numDiamondSaveMe), false)) {
        // Short of diamonds: the offer stays open and its countdown keeps running.
        Toast::Show(Language::Get("txt_not_enough_diamonds"), kToastMs, Toast::Place::Top);
        return;
    }
    HideUIContinue();
    if (GameManager::Instance)
        GameManager::Instance->SaveMe();
}

void UIManager::onCloseSaveMe()
{
    // Must come before ShowUIComplete, as it switches off the panel group that the result screen
    // switches on again.
    HideUIContinue();
    // Declining ends the run: the piece stays down and the result screen follows at once.
    if (GameManager::Instance)
        GameManager::Instance->GameOver();
    // If GameOver has already brought up the result, resultShown turns this call into a no-op.
    ShowUIComplete();
}
