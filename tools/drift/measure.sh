#!/usr/bin/env bash
# measure.sh: plays demo songs windowed (under xvfb-run) with the built-in player on a real sound
# path and prints, per song, the worst and mean drift of the course against the music the device
# played at the same moment (as the device's fills around it tell), the result and the frame rate.
# Run by hand; the figures go into the notes, not into tests.
#
#   tools/drift/measure.sh DRIVER LOAD [SONG...]
#     DRIVER  dummy (SDL's dummy audio device) or pulse (a PulseAudio null sink, started if needed)
#     LOAD    idle, or loaded (stress-ng keeps every core busy while the songs play; STRESS_WORKERS
#             sets how many workers, default one a core, e.g. half each for two measurements at once)
#     SONG    catalogue ids, default 1 to 6
set -euo pipefail

driver=${1:?dummy or pulse}
load=${2:?idle or loaded}
shift 2
songs=("$@")
[ ${#songs[@]} -eq 0 ] && songs=(1 2 3 4 5 6)

root=$(cd "$(dirname "$0")/../.." && pwd)
game=${TAMBREL_BIN:-$root/build/bin/tambrel}
work=$(mktemp -d)
stress_pid=""
cleanup() {
    [ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

case "$driver" in
dummy) export SDL_AUDIODRIVER=dummy ;;
pulse)
    pulseaudio --check 2>/dev/null || pulseaudio -D --exit-idle-time=-1
    pactl list short sinks | grep -q tambrel_null ||
        pactl load-module module-null-sink sink_name=tambrel_null >/dev/null
    pactl set-default-sink tambrel_null
    export SDL_AUDIODRIVER=pulseaudio
    ;;
*) echo "driver: dummy or pulse" >&2; exit 2 ;;
esac

if [ "$load" = loaded ]; then
    stress-ng --cpu "${STRESS_WORKERS:-$(nproc)}" --timeout 3600s >/dev/null 2>&1 &
    stress_pid=$!
elif [ "$load" != idle ]; then
    echo "load: idle or loaded" >&2
    exit 2
fi

for song in "${songs[@]}"; do
    data="$work/data-$song"
    mkdir -p "$data"
    xvfb-run -a "$game" --autoplay --song "$song" --seed 1 --data-dir "$data" \
        --report "$work/report-$song.json" >"$work/log-$song.txt" 2>&1 || true
    python3 - "$work/report-$song.json" "$song" "$driver" "$load" <<'PY'
import json, sys
path, song, driver, load = sys.argv[1:]
try:
    r = json.load(open(path))
except (OSError, ValueError):
    print(f"song {song} {driver} {load}: no report")
    sys.exit(0)
fps = r["frames"] / r["seconds"] if r.get("seconds") else 0
end = "completed" if r["completed"] else ("game over" if r["gameOver"] else "unfinished")
print(f"song {song} {driver} {load}: worst drift {r['worstDriftMs']:.1f} ms, "
      f"mean {r.get('driftMeanMs', 0):.1f} ms, {end}, {r['stars']} stars, "
      f"{r['onBeat']}/{r['landings']} on the beat, {r['falls']} falls, "
      f"judgement {r.get('judgementMeanMs', 0):+.1f} ± {r.get('judgementSpreadMs', 0):.1f} ms, {fps:.0f} fps")
PY
done
