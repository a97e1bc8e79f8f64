// ComeBack: the way back into a run after a pause or a continue. The song and the rig go back so the
// next landing comes at least four counts after the music returns; the tile the piece stands on
// reaches back under it, "3", "2", "1" show on the first three counts and the piece takes taps
// again after the "1" and after the landings it already made, which the player hears again.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <optional>

namespace platform {
class Text;
}
class ActiveObject;

class ComeBack : public platform::Behaviour {
public:
    static inline ComeBack* Instance = nullptr;

    // Scene values: the badge shown over the course while counting, and its number.
    platform::Ref<platform::GameObject> badge;
    platform::Ref<platform::Text> number;

    static constexpr int countdownCounts = 3;
    // Counts from the music's return to the next landing, at the fewest.
    static constexpr int leadCounts = countdownCounts + 1;
    // A count is the song's beat, or two or four of them where the beat is quicker than this.
    static constexpr double shortestCountSeconds = 0.4;

    // The length of a count at a tempo (120 BPM when the chart has none).
    static double CountSeconds(int tempoBPM);
    // Where the song goes back to, in song seconds, for the next landing at `landingSeconds` when
    // the run stopped at `stoppedSeconds`: on the counts before the landing, at least one count before
    // the stop and `leadCounts` before the landing, never before the song's start.
    static double RewindSeconds(double landingSeconds, double stoppedSeconds, double countSeconds);

    // Lays the tile under the piece back to where the rig will stand, drops the tiles behind it and
    // starts the countdown; gives the song seconds the run goes on from. None when no landing lies
    // ahead (the piece is on the finish): the run then simply goes on.
    std::optional<double> Begin();
    // Stops a countdown (the run was paused again); the next Begin starts a new one.
    void Cancel();
    bool counting() const { return isCounting; }
    // The landing the last way back counted towards, in song seconds.
    double landingSeconds() const { return nextLanding; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    ActiveObject* standingTile(float pieceZ, float side) const;
    void show(int value);

    bool isCounting = false;
    double returnSeconds = 0;  // where the song went back to
    double controlSeconds = 0; // when the piece takes taps again
    double nextLanding = 0;
    double countSeconds = 0;
    int shown = 0; // the counts shown so far
};
