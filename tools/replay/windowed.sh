#!/usr/bin/env bash
# Records runs in a real window (under xvfb) on SDL's dummy sound driver or a PulseAudio null sink,
# then plays each replay headless at 30, 60 and 144 fps and prints the recorded and replayed score
# and stars. Run by hand; it takes about a song's length per recording.
#   tools/replay/windowed.sh dummy|pulse SONG... [-- extra arguments for the recording]
# Without extra arguments the recording plays with --autoplay; give e.g. `-- --script FILE` instead.
set -euo pipefail

driver=${1:?dummy or pulse}
shift
songs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do songs+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
extra=("$@")
[ ${#extra[@]} -eq 0 ] && extra=(--autoplay)
[ ${#songs[@]} -eq 0 ] && songs=(6)

root=$(cd "$(dirname "$0")/../.." && pwd)
game=${TAMBREL_BIN:-$root/build/bin/tambrel}
work=$(mktemp -d)
pulse_started=""
cleanup() {
    [ -n "$pulse_started" ] && pulseaudio --kill 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

case "$driver" in
dummy) export SDL_AUDIODRIVER=dummy ;;
pulse)
    if ! pulseaudio --check 2>/dev/null; then
        pulseaudio -D --exit-idle-time=-1
        pulse_started=1
    fi
    pactl list short sinks | grep -q tambrel_null ||
        pactl load-module module-null-sink sink_name=tambrel_null >/dev/null
    pactl set-default-sink tambrel_null
    export SDL_AUDIODRIVER=pulseaudio
    ;;
*) echo "driver: dummy or pulse" >&2; exit 2 ;;
esac

# " SCORE/STARS*" from a report, with " matched true|false" when asked.
result() {
    python3 - "$1" "$2" <<'PY'
import json, sys
try:
    r = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    print(" (no report)", end="")
    sys.exit(0)
text = " %s/%s*" % (r.get("score"), r.get("stars"))
if sys.argv[2]:
    text += " matched %s" % str(r.get("replayMatched")).lower()
print(text, end="")
PY
}

for song in "${songs[@]}"; do
    data="$work/data-$song"
    mkdir -p "$data"
    xvfb-run -a "$game" --song "$song" --seed 3 "${extra[@]}" --data-dir "$data" \
        --report "$work/rec-$song.json" >"$work/log-$song.txt" 2>&1 || true
    line="song $song $driver ${extra[*]}: recorded"
    line+=$(result "$work/rec-$song.json" "")
    for fps in 30 60 144; do
        "$game" --headless --replay "$data/replays/last.json" --frame-rate "$fps" \
            --data-dir "$work/play-$song-$fps" --report "$work/play-$song-$fps.json" >/dev/null 2>&1 || true
        line+=", $fps fps"$(result "$work/play-$song-$fps.json" matched)
    done
    echo "$line"
done
