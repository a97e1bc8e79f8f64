// UIManager: the game scene's interface during a run (score, combos, hold points, progress, stars,
// pause, back key). The end of a run is in UIManagerEndOfRun.cpp.
#include "game/screens/UIManager.h"
#include "platform/core/SingleInstance.h"

#include "Library/Timer.h"
#include "app/progress/LevelData.h"
#include "app/progress/LevelDataAdventure.h"
#include "app/scene/EventManager.h"
#include "app/scene/SceneController.h"
#include "app/store/Language.h"
#include "app/store/Stored.h"
#include "game/hud/ComboText.h"
#include "game/hud/HitErrorMeter.h"
#include "game/hud/HoldScreenText.h"
#include "game/hud/JudgementText.h"
#include "game/hud/ScoreText.h"
#include "game/run/GameManager.h"
#include "game/run/PoolObject.h"
#include "game/run/RunDriver.h"
#include "game/screens/GamePlayTopScreen.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace platform;

namespace {

// How far a flying star icon travels in one frame, canvas units.
constexpr float kStarIconStep = 8;
// Seconds of holding gathered in _timeAddPoint before one hold score is added.
constexpr float kHoldTick = 0.1f;
constexpr double kComboBannerDelayMs = 630;

// Asks for activeInHierarchy, so a panel whose own flag is on still counts as hidden while its
// parent _uiPanel is off.
bool showing(const Ref<GameObject>& object)
{
    return object && object->activeInHierarchy();
}

// Scene references may be unset, so a missing object is skipped.
void setActive(const Ref<GameObject>& object, bool value)
{
    if (object)
        object->SetActive(value);
}

// Without the panel, the child or its Text, nothing is written and the label keeps what it had.
void setLabel(GameObject* panel, const char* child, const JSONNode& value)
{
    if (!panel)
        return;
    if (Transform* t = panel->transform().Find(child))
        if (Text* label = t->gameObject().GetComponent<Text>())
            label->text = value.Value();
}

// Start and OnDestroy both build the listener here, so the one removed has the same object and
// method as the one added.
EventManager::Listener backListener(UIManager* self)
{
    return EventManager::Listener::Bind(self, &UIManager::backPressed);
}

} // namespace

void UIManager::Awake()
{
    // A new interface replaces one that is still around (a scene reloaded over itself).
    platform::TakeInstance(Instance, this);
    // The run reaches this screen through the RunScreens interface; the pointer is not owned and
    // OnDestroy clears it.
    RunScreens::Current = this;
}

// Undoes what Awake, Start and Update set outside this object: the space key's role, the back
// listener and the two global pointers.
void UIManager::OnDestroy()
{
    Input::SetSpaceIsTap(false);
    EventManager::RemoveEventListener("backPressed", backListener(this));
    platform::ReleaseInstance(Instance, this);
    // Cleared only while it still points here: after a reload the new interface may have taken it
    // before the old one is destroyed.
    if (RunScreens::Current == this)
        RunScreens::Current = nullptr;
}

// Finds the three panels by their position in the group, so the order of _uiPanel's children must
// stay result, pause, continue. The labels are filled last because two of those panels hold some
// of them.
void UIManager::Start()
{
    EventManager::AddEventListener("backPressed", backListener(this));
    if (_uiPanel) {
        Transform& panels = _uiPanel->transform();
        if (panels.childCount() > 0)
            uiComplete = &panels.GetChild(0)->gameObject();
        if (panels.childCount() > 1)
            uiPause = &panels.GetChild(1)->gameObject();
        if (panels.childCount() > 2)
            uiContinue = &panels.GetChild(2)->gameObject();
    }

    JSONNode song = GameManager::dataSong;
    // Watching a replay is no play of the song.
    if (song.HasKey("IdMusic") && !automation::WatchingReplay()) {
        const JSONNode id = song["IdMusic"];
        // Adventure songs keep their own play record and never become IdMusicPlayLast; another
        // song does only when setIsPlay returns true.
        if (song["isAdventure"].AsBool()) {
            LevelDataAdventure::setIsPlay(id.Value());
        } else if (LevelData::setIsPlay(id.Value())) {
            Stored::SaveDataApp("IdMusicPlayLast", id);
        }
    }
    fillSongLabels();
}

void UIManager::fillSongLabels()
{
    JSONNode song = GameManager::dataSong;
    setLabel(_loading.get(), "TextNameSong", song["Name"]);
    setLabel(_loading.get(), "TextSonger", song["Songer"]);
    setLabel(uiPause.get(), "TextNameSong", song["Name"]);
    setLabel(uiPause.get(), "TextSonger", song["Songer"]);
    setLabel(uiComplete.get(), "TextNameSong", song["Name"]);
}

void UIManager::Update()
{
    // Space is the game's tap only while the run (or its tap to start) is on top; R plays the song
    // again from any screen of a run whose course is laid.
    const std::string screen = GamePlayTopScreen();
    Input::SetSpaceIsTap(screen == "game" || screen == "tap_to_start");
    // Replay restarts the run, so the rest of this frame's work is skipped.
    if (Input::GetKeyDown(Key::R) && screen != "loading") {
        Replay();
        return;
    }
    // Flies the newest star's icon towards its slot. Stars count from 1 and the vectors from 0,
    // hence numStars - 1; an icon or slot that is missing ends the flight.
    if (starUI) {
        const int slot = numStars - 1;
        if (slot < 0 || slot >= static_cast<int>(starsDuration.size()) ||
            slot >= static_cast<int>(starImg.size()) || !starsDuration[slot] || !starImg[slot]) {
            starUI = false;
        } else {
            RectTransform* icon = RectTransform::Of(starsDuration[slot]->gameObject());
            const Vector2 goal = RectTransform::Of(starImg[slot]->gameObject())->anchoredPosition();
            const Vector2 at = icon->anchoredPosition();
            const Vector2 gap = goal - at;
            const float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y);
            // Within one step the icon snaps to the goal, which stops it overshooting and also
            // keeps a zero distance out of the division below.
            if (distance <= kStarIconStep) {
                icon->SetAnchoredPosition(goal);
                starUI = false;
            } else {
                // Scales the gap to a length of 8: a gap of (30, 40) is 50 long, so the icon moves
                // 8/50 of it, (4.8, 6.4).
                icon->SetAnchoredPosition(at + gap * (kStarIconStep / distance));
            }
        }
    }
    // Progress starts once the piece has moved past z = 0; before that the bar is left alone.
    if (Player && Player->transform().position().z > 0 && PoolObject::Instance)
        PoolObject::Instance->GameDuration(mask.get());
}

void UIManager::showScore()
{
    if (scoreTxt)
        scoreTxt->text = std::to_string(totalScore);
}

// The combo changes before the score is added, because addScore multiplies by it. With a combo of
// 2, a Perfect makes it 3 and adds 3 × scorePlus; a Good resets it to 0 and adds scorePlus once; a
// Miss adds nothing.
void UIManager::addJudgement(judgement::Grade grade, double errorMs)
{
    switch (grade) {
    case judgement::Grade::Perfect:
        addCombo();
        addScore();
        break;
    case judgement::Grade::Good:
        clearCombo();
        addScore();
        break;
    case judgement::Grade::Miss:
        clearCombo();
        break;
    }
    tally.Add(grade, errorMs);
    // Taken after the switch so that the Perfect just landed is counted.
    bestCombo = std::max(bestCombo, countCombo);
    if (grade == judgement::Grade::Miss) {
        // A negative error means early; zero or more reads as late. The time is kept with the text
        // so that ShowUIContinue can tell whether this miss is recent enough to explain the fall.
        lastMiss = Language::ToUpper(Language::Get("judgement_miss")) + " · " +
                   Language::ToUpper(Language::Get(errorMs < 0 ? "judgement_early" : "judgement_late"));
        lastMissAt = Time::timeAsDouble;
    }
    if (JudgementText::Instance)
        JudgementText::Instance->Show(grade, errorMs);
    if (HitErrorMeter::Instance)
        HitErrorMeter::Instance->Add(grade, errorMs);
    // The miss sound ignores the "hitSound" setting, which governs only the landing click; both
    // use the sound volume.
    const bool missed = grade == judgement::Grade::Miss;
    if (landingSounds && (missed || Stored::GetDataSetting("hitSound").AsBool())) {
        const auto& clip = missed ? audioClipMiss : audioClipHit;
        if (clip)
            landingSounds->PlayOneShot(clip, Stored::GetDataSetting("volumeSound").AsFloat());
    }
}

void UIManager::addScore()
{
    // Combos of 0 and 1 both count as a factor of 1. With scorePlus 1, three Perfects from a fresh
    // combo add 1 + 2 + 3 = 6.
    totalScore += scorePlus * (countCombo < 2 ? 1 : countCombo);
    showScore();
    if (ScoreText::Instance)
        ScoreText::Instance->TextEffect(0.12f, 1.5f, 1.5f);
}

void UIManager::addCombo()
{
    countCombo += 1;
    // The meteor and the banner begin with the third Perfect in a row.
    if (countCombo > 2) {
        if (GameManager::Instance)
            GameManager::Instance->onMeteor = true;
        // The callback reads countCombo when it fires, not when it was scheduled, so a combo lost
        // within the 630 ms shows as 0 and not as its old value. The timer is given this object as
        // its owner.
        Library::Timer::PerformWithDelay(
            kComboBannerDelayMs,
            [this](const Library::Timer::EventTimer&) {
                if (ComboText::Instance)
                    ComboText::Instance->SetCombo(countCombo);
            },
            1, this);
    }
}

// Resets the count and the banner at once, without the delay addCombo uses, and turns the meteor
// off.
void UIManager::clearCombo()
{
    if (GameManager::Instance)
        GameManager::Instance->onMeteor = false;
    countCombo = 0;
    if (ComboText::Instance)
        ComboText::Instance->SetCombo(0);
}

// Called repeatedly while the player holds; frame times add up until a tenth of a second is
// reached, and then one hold score is added.
void UIManager::addScoreHoldScreen()
{
    _timeAddPoint += Time::deltaTime;
    if (_timeAddPoint < kHoldTick)
        return;
    // Reset to zero without carrying the excess: with frames of 0.04 s the tick comes at 0.12 s
    // and the extra 0.02 s is dropped. A long frame therefore gives one tick, not several.
    _timeAddPoint = 0;
    if (HoldScreenText::Instance) {
        // The hold counter is updated first, and its value after that is what joins the total.
        HoldScreenText::Instance->SetHoldScreenScore();
        totalScore += HoldScreenText::Instance->holdScreenScore();
    }
    showScore();
    if (ScoreText::Instance)
        ScoreText::Instance->TextEffect(0.1f, 1.5f, 1.5f);
}

// Leaves totalScore as it is, since addScoreHoldScreen has already added the hold points tick by
// tick; this only tells the hold counter that the hold is over.
void UIManager::addTotalScore()
{
    if (HoldScreenText::Instance)
        HoldScreenText::Instance->onComplete();
}

GameObject* UIManager::setStar(int index, float x, float y)
{
    // Stored before the range check, so the star count is right even when there is no icon to fly.
    // Update also uses it to choose which icon to move.
    numStars = index;
    if (index < 1 || index > static_cast<int>(starsDuration.size()) || !starsDuration[index - 1])
        return nullptr;
    GameObject& icon = starsDuration[index - 1]->gameObject();
    // Placed before it is activated, so the icon first appears at the given point.
    RectTransform::Of(icon)->SetAnchoredPosition(Vector2(x, y));
    icon.SetActive(true);
    starUI = true;
    return &icon;
}

// The panel group must be on as well, since the pause panel is its child.
void UIManager::ShowUIPause()
{
    setActive(_uiPanel, true);
    setActive(uiPause, true);
}

void UIManager::HideUIPause()
{
    setActive(_uiPanel, false);
    setActive(uiPause, false);
}

// Handles the topmost screen first: on the continue offer back means declining, on the result it
// goes home, and otherwise it toggles pause. Before the run has started it does nothing.
void UIManager::backPressed()
{
    if (showing(uiContinue)) {
        onCloseSaveMe();
        return;
    }
    if (showing(uiComplete)) {
        Home();
        return;
    }
    GameManager* game = GameManager::Instance;
    if (!game || !game->isStartGame)
        return;
    if (showing(uiPause))
        game->ResumeGame();
    else
        game->PauseGame();
}
