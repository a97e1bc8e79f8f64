// HitErrorMeter: a bar around the beat on which the last landings' timing errors stand as ticks
// (early to the left, late to the right), the newest brightest, with the perfect and good zones
// drawn under them and a marker at their mean.
#pragma once

#include "game/rules/Judgement.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <vector>

namespace platform {
class Image;
}

class HitErrorMeter : public platform::Behaviour {
public:
    static inline HitErrorMeter* Instance = nullptr;
    // The errors the bar spans either side of its centre, ms: the tap's good window.
    static constexpr double rangeMs = judgement::Tap.goodMs;

    float width = 360;                                 // scene value: the bar's length, canvas units
    std::vector<platform::Ref<platform::Image>> ticks; // scene value: reused in turn
    platform::Ref<platform::Image> meanMark;           // scene value

    // A judged landing: a miss with its error far out stands at the bar's end.
    void Add(judgement::Grade grade, double errorMs);
    // Where an error stands on the bar, from its centre, canvas units.
    float Offset(double errorMs) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Mark {
        double at = -1; // game time it was added
        double errorMs = 0;
        bool timed = false;
    };
    std::vector<Mark> marks;
    size_t next = 0;
};
