// ReplayInput: plays a replay's events back into the input queue, the path every touch takes.
// An event recorded while the song played goes when the song clock reaches its time; one recorded
// while the song stood still (the tap to start, a pause, the continue offer) goes once its screen
// is on top and has been there as long as when it was recorded. Either way its screen must be on
// top. Events go in order, so one waits behind the other.
#pragma once

#include "game/replay/Replay.h"
#include "platform/input/Input.h"

#include <vector>

namespace automation {

class ReplayInput : public platform::InputSource {
public:
    // With the recorded clock's steps, taken at steps as long as this game's, the song clock moves
    // as it did and each event goes at its step; otherwise the events go by their song time.
    explicit ReplayInput(std::vector<ReplayEvent> events, std::vector<double> clock = {},
                         double clockStep = 0);
    void Poll(double gameTime) override;
    bool finished() const { return next >= events.size(); }

private:
    bool due(const ReplayEvent& e, double gameTime) const;
    void driveSongClock();

    std::vector<ReplayEvent> events;
    std::vector<double> clock; // the recorded song clock's steps; empty when they cannot be used
    bool drove = false;        // the clock of the replay's one run
    size_t next = 0;
};

} // namespace automation
