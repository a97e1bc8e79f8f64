// JudgementText: the word shown for each landing the moment it is judged (perfect, good, miss) and,
// off the beat, whether it came early or late; it pops in and fades out half a second later.
#pragma once

#include "game/rules/Judgement.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace platform {
class Text;
}

class JudgementText : public platform::Behaviour {
public:
    static inline JudgementText* Instance = nullptr;

    platform::Ref<platform::Text> word; // scene value: the grade
    platform::Ref<platform::Text> side; // scene value: early or late

    void Show(judgement::Grade grade, double errorMs);
    // The colour a grade is shown in, here and on the meter: gold, sky blue, red.
    static platform::Color ColorOf(judgement::Grade grade);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    double shownAt = -1; // game time of the last judgement shown
};
