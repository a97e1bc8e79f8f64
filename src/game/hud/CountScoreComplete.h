// CountScoreComplete: counts the result screen's score up from 0, on the text it sits on.
#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <functional>

class CountScoreComplete : public platform::Behaviour {
public:
    static inline CountScoreComplete* Instance = nullptr;

    // The text reads "0"; whole values from 0 to score follow over `time` seconds (ease-out
    // exponential), each reported to onUpdate, then onComplete.
    void Play(int score, float time, std::function<void(int)> onUpdate = {},
              std::function<void()> onComplete = {});

    void Awake() override;
    void OnDestroy() override;

private:
    std::function<void(int)> onUpdate;
    std::function<void()> onComplete;
    uint64_t tweenId = 0;
};
