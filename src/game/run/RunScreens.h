// RunScreens: what the run shows on screen, asked for by the run itself: the counts the piece and the
// star report (judgements, score, combo, hold ticks, stars) and the pause, result, game-over and
// continue panels. The game scene's interface answers (UIManager, in the room above the run); the
// run reaches it only through here.
#pragma once

#include "game/rules/Judgement.h"

namespace platform {
class GameObject;
}

class RunScreens {
public:
    // The interface of the open game scene, or none.
    static inline RunScreens* Current = nullptr;

    // Reported by the piece for every landing it judges.
    virtual void addJudgement(judgement::Grade grade, double errorMs) = 0;
    // The combo the landings have made so far.
    virtual int combo() const = 0;
    virtual void clearCombo() = 0;
    virtual void addScoreHoldScreen() = 0;
    virtual void addTotalScore() = 0;
    // Reported by the star: the icon that now flies into its slot, or null for index < 1.
    virtual platform::GameObject* setStar(int index, float x, float y) = 0;

    virtual void ShowUIPause() = 0;
    virtual void HideUIPause() = 0;
    virtual void ShowUIComplete() = 0;
    virtual void ShowUIGameover() = 0;
    virtual void ShowUIContinue() = 0;

protected:
    ~RunScreens() = default;
};
