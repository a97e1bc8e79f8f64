// ReplayInput: feeds the recorded events through Input's queue functions, as the window would.
#include "game/ReplayInput.h"

#include "game/ReplayRecorder.h"

using namespace platform;

namespace automation {

namespace {

// Times are read back from text; a difference of rounding must not hold an event a frame.
constexpr double slack = 1e-6;

// A touch goes with its own time: while the song plays, the moment the song clock stood at its
// time, so it is judged there whatever the steps; otherwise the step's own time.
void queue(const ReplayEvent& e, double gameTime)
{
    const InputEvent& in = e.input;
    const double time = e.playing ? gameTime - (ReplayClock::songTime() - e.t) : Input::Unstamped;
    switch (in.type) {
    case InputEvent::Type::Pointer:
        Input::QueuePointer(in.fingerId, in.position, in.down, time);
        break;
    case InputEvent::Type::Move:
        Input::QueuePointerMove(in.fingerId, in.position, time);
        break;
    case InputEvent::Type::Key:
        Input::QueueKey(in.key, in.down);
        break;
    case InputEvent::Type::Cancel:
        Input::CancelAll();
        break;
    }
}

} // namespace

bool ReplayInput::due(const ReplayEvent& e, double gameTime) const
{
    const ReplayRecorder* recorder = ReplayRecorder::Instance;
    if (!recorder)
        return false;
    const ReplayClock& clock = recorder->clock();
    if (clock.screen() != e.screen)
        return false;
    if (e.playing)
        return ReplayClock::songPlaying() && ReplayClock::songTime() >= e.t - slack;
    return gameTime - clock.since() >= e.wait - slack;
}

void ReplayInput::Poll(double gameTime)
{
    while (next < events.size() && due(events[next], gameTime))
        queue(events[next++], gameTime);
}

} // namespace automation
