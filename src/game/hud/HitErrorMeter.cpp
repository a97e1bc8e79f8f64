// HitErrorMeter: the timing of the last landings as ticks on a bar.
#include "game/hud/HitErrorMeter.h"

#include "game/hud/JudgementText.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

using namespace platform;
using judgement::Grade;

namespace {

// A tick fades out over this long, so the bar shows the last few seconds of play.
constexpr double kTickSeconds = 4;

} // namespace

void HitErrorMeter::Awake()
{
    Instance = this;
}

void HitErrorMeter::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

float HitErrorMeter::Offset(double errorMs) const
{
    // With width 360, an error of half of rangeMs stands at 0.5 * 360 * 0.5 = 90 units; from the
    // full range on, the clamp holds it at 180.
    return static_cast<float>(std::clamp(errorMs / rangeMs, -1.0, 1.0) * width * 0.5);
}

void HitErrorMeter::Add(Grade grade, double errorMs)
{
    // Also keeps the modulo below from dividing by zero.
    if (ticks.empty())
        return;
    marks.resize(ticks.size());
    // After the last tick next equals the size, so it wraps to 0 and the oldest mark is
    // overwritten.
    next %= ticks.size();
    // A miss gets a tick but is not timed, so its error stays out of the mean.
    marks[next] = {Time::timeAsDouble, errorMs, grade != Grade::Miss};
    if (Image* tick = ticks[next].get()) {
        RectTransform::Of(tick->gameObject())->SetAnchoredPosition({Offset(errorMs), 0});
        tick->color = JudgementText::ColorOf(grade);
        tick->gameObject().SetActive(true);
    }
    ++next;
}

void HitErrorMeter::Update()
{
    double sum = 0;
    int timed = 0;
    for (size_t i = 0; i < marks.size() && i < ticks.size(); ++i) {
        Mark& m = marks[i];
        // A negative time marks a slot that is unused or already faded.
        if (m.at < 0 || !ticks[i])
            continue;
        const double age = Time::timeAsDouble - m.at;
        if (age >= kTickSeconds) {
            m.at = -1;
            ticks[i]->gameObject().SetActive(false);
            continue;
        }
        ticks[i]->color.a = static_cast<float>(1.0 - age / kTickSeconds);
        if (m.timed) {
            sum += m.errorMs;
            ++timed;
        }
    }
    if (!meanMark)
        return;
    // With no timed landing left the marker hides, and the division below is skipped.
    meanMark->gameObject().SetActive(timed > 0);
    if (timed > 0)
        RectTransform::Of(meanMark->gameObject())->SetAnchoredPosition({Offset(sum / timed), -20});
}
