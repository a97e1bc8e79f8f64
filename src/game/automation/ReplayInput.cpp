// ReplayInput: feeds the recorded events through Input's queue functions, as the window would.
#include "game/automation/ReplayInput.h"

#include "game/automation/ReplayRecorder.h"
#include "game/run/MovePlayer.h"
#include "platform/core/Time.h"

#include <cmath>

using namespace platform;

namespace automation {

namespace {

// Times are read back from text; a difference of rounding must not hold an event a frame.
constexpr double slack = 1e-6;

bool bySteps(const ReplayEvent& e)
{
    return e.playing && e.step >= 0;
}

// A touch goes with its own time: while the song plays, the moment the song clock stood at its
// time, so it is judged there whatever the steps; otherwise the step's own time. With the recorded
// clock's steps the touch takes effect in the step about to run, and the clock's reading then is known.
double stamp(const ReplayEvent& e, double gameTime)
{
    if (!e.playing)
        return Input::Unstamped;
    MovePlayer* rig = MovePlayer::Instance;
    if (!bySteps(e) || !rig)
        return gameTime - (ReplayClock::songTime() - e.t);
    const double step = Time::fixedDeltaTime;
    return gameTime + step - (ReplayClock::songTime() + rig->songClock.NextAdvance(step) - e.t);
}

void queue(const ReplayEvent& e, double gameTime)
{
    const InputEvent& in = e.input;
    const double time = stamp(e, gameTime);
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

ReplayInput::ReplayInput(std::vector<ReplayEvent> recorded, std::vector<double> steps, double clockStep)
    : events(std::move(recorded))
{
    if (!steps.empty() && std::abs(clockStep - Time::fixedDeltaTime) < 1e-9) {
        clock = std::move(steps);
        return;
    }
    for (ReplayEvent& e : events)
        e.step = -1;
}

bool ReplayInput::due(const ReplayEvent& e, double gameTime) const
{
    const ReplayRecorder* recorder = ReplayRecorder::Instance;
    if (!recorder)
        return false;
    const ReplayClock& clock = recorder->clock();
    if (clock.screen() != e.screen)
        return false;
    if (bySteps(e))
        return ReplayClock::songPlaying() && ReplayClock::songSteps() >= e.step;
    if (e.playing)
        return ReplayClock::songPlaying() && ReplayClock::songTime() >= e.t - slack;
    return gameTime - clock.since() >= e.wait - slack;
}

// The rig's song clock moves as the recorded one did, from its first step on.
void ReplayInput::driveSongClock()
{
    MovePlayer* rig = MovePlayer::Instance;
    if (!rig || drove || clock.empty())
        return;
    drove = true;
    rig->songClock.PlayBack(clock);
}

void ReplayInput::Poll(double gameTime)
{
    driveSongClock();
    while (next < events.size() && due(events[next], gameTime))
        queue(events[next++], gameTime);
}

} // namespace automation
