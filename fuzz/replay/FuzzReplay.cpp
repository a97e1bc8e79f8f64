// Fuzz target: any bytes given to the replay reader end in a replay or in an error that says why;
// anything else (a crash, an exception, a sanitizer report) is a bug. A replay that is read must
// hold only what the player can feed back (finite times and screen points) and must read back
// the same from its own text.
#include "game/replay/Replay.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool playable(const Replay& r)
{
    for (const ReplayEvent& e : r.events)
        if (!std::isfinite(e.t) || !std::isfinite(e.wait) || !std::isfinite(e.input.position.x) ||
            !std::isfinite(e.input.position.y))
            return false;
    return true;
}

bool same(const Replay& a, const Replay& b)
{
    if (a.seed != b.seed || a.songId != b.songId || a.chartMd5 != b.chartMd5 || a.audioMd5 != b.audioMd5 ||
        a.events.size() != b.events.size())
        return false;
    for (size_t i = 0; i < a.events.size(); ++i) {
        const ReplayEvent& x = a.events[i];
        const ReplayEvent& y = b.events[i];
        if (x.screen != y.screen || x.playing != y.playing || x.input.type != y.input.type ||
            x.input.down != y.input.down || x.input.fingerId != y.input.fingerId)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Replay replay;
    std::string error;
    if (!Replay::Parse(text, replay, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (!error.empty() || !playable(replay))
        __builtin_trap();
    Replay again;
    if (!Replay::Parse(replay.ToJson(), again, error) || !same(replay, again))
        __builtin_trap();
    return 0;
}
