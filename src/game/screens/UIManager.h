// UIManager: the game scene's interface: score, combo and hold points, the progress bar, the star
// slots and their flying icons, the pause panel, the back key, and the panels shown when a run ends.
#pragma once

#include "Library/TimerId.h"
#include "game/rules/Judgement.h"
#include "game/run/RunScreens.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/json/JSONNode.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioClip;
class AudioSource;
class Image;
class Text;
} // namespace platform

class UIManager : public platform::Behaviour, public RunScreens {
public:
    static inline UIManager* Instance = nullptr;

    // Scene values.
    platform::Ref<platform::GameObject> _uiPanel;
    platform::Ref<platform::GameObject> Player;
    platform::Ref<platform::GameObject> _displayGame;
    platform::Ref<platform::GameObject> _loading;
    std::vector<platform::Ref<platform::Image>> starImg;
    std::vector<platform::Ref<platform::Image>> starsDuration;
    std::vector<platform::Ref<platform::GameObject>> totalStars;
    platform::Ref<platform::Text> totalScoreTxt;
    platform::Ref<platform::Text> bestScoreTxt;
    platform::Ref<platform::Text> judgementsTxt; // the result panel's accuracy, counts and timing
    platform::Ref<platform::Text> scoreTxt;
    platform::Ref<platform::Image> mask;
    platform::Ref<platform::Image> imgFill;
    platform::Ref<platform::Text> _timerTxt;
    std::shared_ptr<platform::AudioClip> audioClipCountScore;
    std::shared_ptr<platform::AudioClip> audioClipCountComplete;
    // A landing's click (when the "hitSound" setting is on) and a miss's thud.
    platform::Ref<platform::AudioSource> landingSounds;
    std::shared_ptr<platform::AudioClip> audioClipHit;
    std::shared_ptr<platform::AudioClip> audioClipMiss;

    // Taken from the panel group at start: children 0, 1 and 2.
    platform::Ref<platform::GameObject> uiComplete;
    platform::Ref<platform::GameObject> uiPause;
    platform::Ref<platform::GameObject> uiContinue;

    int countCombo = 0;
    int totalScore = 0;
    int numStars = 0;
    int scorePlus = 1;
    float _timeAddPoint = 0;
    float numDiamondSaveMe = 0.5f;
    platform::JSONNode dataSongNext;
    int countFailGame = 0;
    int countShowRewardSaveMe = 0;
    int countSaveMe = 0;
    bool starUI = false;

    // The run's judgements and its longest combo, for the result screen.
    judgement::Tally tally;
    int bestCombo = 0;
    // Why the piece fell, when a miss made it fall: shown on the continue offer ("MISS · EARLY").
    std::string lastMiss;
    double lastMissAt = -1; // game time of that miss

    // Reported by the piece for every landing it judges: the score and combo it makes, and what
    // the player is shown of it.
    void addJudgement(judgement::Grade grade, double errorMs) override;
    int combo() const override { return countCombo; }
    // Reported by the piece.
    void addScore();
    void addCombo();
    void clearCombo() override;
    void addScoreHoldScreen() override;
    void addTotalScore() override;
    // Reported by the star: the icon that now flies into its slot, or null for index < 1.
    platform::GameObject* setStar(int index, float x, float y) override;

    void ShowUIPause() override;
    void HideUIPause() override;
    int CurrentScore() const { return totalScore; }
    int CurrentStar() const { return numStars; }
    void backPressed();

    // End of a run: the result screen (saves, reveals the stars, counts the score up, offers the
    // next song) and the continue offer after a fall.
    void ShowUIComplete() override;
    void ShowUIGameover() override;
    void ShowUIContinue() override;
    void HideUIContinue();
    // Result panel buttons.
    void Replay();
    void Home();
    void Next();
    // Continue panel buttons.
    void onSaveMeByAds();
    void onSaveMeByDiamond();
    void onCloseSaveMe();
    // Whether an offer may include the video option, a video being ready: on fall 1, 1 + n,
    // 1 + 2n, … (every fall when n < 2), while fewer than r offers had it (r = -1: no limit).
    static bool VideoOfferAllowed(int countFailGame, int countShowRewardSaveMe, int r, int n);
    // Whether the balance pays the current offer's price (a watched replay pays nothing).
    bool DiamondsCoverPrice() const;
    // The stars a run earns: those it took on the course, but a third only with this accuracy, so a
    // run that finishes with its landings off the beat earns two.
    static constexpr double thirdStarAccuracy = 75;
    static int StarsEarned(int starsTaken, const judgement::Tally& tally);
    // The result panel's lines on the run's judgements: accuracy and best combo, the counts per
    // judgement, and the mean and spread of the timing error.
    std::string JudgementSummary() const;
    bool ResultShown() const { return resultShown; }
    // Asks once per installation for a store rating; callback(true) when the player went to rate.
    void ShowRateApp(std::function<void(bool)> callback);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void showScore();
    void fillSongLabels();
    void revealStar(int index);
    void countScore();
    void onCountComplete();
    bool resultShown = false;
};
