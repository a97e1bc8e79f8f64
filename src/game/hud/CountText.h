// CountText: a number that runs from one value to another on its text (the continue countdown).
#pragma once

#include "platform/core/Component.h"

#include <cstdint>
#include <functional>

class CountText : public platform::Behaviour {
public:
    static inline CountText* Instance = nullptr;

    // Stops the running count; the text reads `from`; every value on the way to `to` over `time`
    // seconds (ease-out exponential) goes to onUpdate, then onComplete.
    void Play(float from, float to, float seconds = 1, std::function<void(float)> onUpdate = {},
              std::function<void()> onComplete = {});
    void Pause();
    void Resume();
    void Stop();

    void Awake() override;
    void OnDestroy() override;

private:
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    uint64_t tweenId = 0;
};
