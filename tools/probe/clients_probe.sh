#!/usr/bin/env bash
# Points the game and tambrel-tool-app at tools/probe/hostile_server.py in each of its modes and
# says, per mode, how each client ended: exit code, wall time, the headless frames shown, the
# report's error, and whether the player's save came through unchanged.
# usage: tools/probe/clients_probe.sh BUILD_DIR [MODE...]
set -u
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
modes=("$@")
[ ${#modes[@]} -eq 0 ] && modes=(wrongtypes notobject emptyok truncated endless silent slowdrip redirectloop huge notasong badmidi html status500)
work=$(mktemp -d /tmp/tambrel-clients-probe.XXXXXX)
port=$((20000 + RANDOM % 20000))
base="http://127.0.0.1:$port"
cat >"$work/config.json" <<EOF
{"UrlServers": [{"index": 0, "name": "sv2", "server": "$base/sv2/api/"},
                {"index": 1, "name": "sv1", "server": "$base/sv1/api/"}],
 "MediaBaseUrl": "$base/api/", "AdsUrlServer": "$base/adsmanager", "ZelvaneAdsUrlServer": "$base/zelvaneads",
 "FacebookGraphUrl": "$base/graph/"}
EOF
echo '{"IdMusic":"probe-1","Name":"Probe","Data":"songs/x.mid","Background":"songs/x.mp3","Level":"1","StarRequired":"0","isReward":"0"}' >"$work/song.json"

# A data folder with real progress in it: one autoplayed song, offline (file:// media).
seed="$work/seed"
source_dir=$(cd "$build" && cmake -LA -N . 2>/dev/null | sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p')
echo "{\"MediaBaseUrl\": \"file://$source_dir/assets/\", \"UrlServers\": [{\"index\":0,\"name\":\"sv2\",\"server\":\"http://127.0.0.1:9/\"},{\"index\":1,\"name\":\"sv1\",\"server\":\"http://127.0.0.1:9/\"}]}" >"$work/offline.json"
"$build/bin/tambrel" --headless --autoplay --song 1 --config "$work/offline.json" --data-dir "$seed" \
    --report "$work/seed.json" >/dev/null 2>&1
# Signed in, so the automatic sign-in a second after the start goes to the server too.
printf '%s' '{"versionCodeInstall":19,"countPlayApp":3,"User":{"UserId":"5","UserName":"gil","Pwd":"x","type":"signup"},"numDiamonds":"MjA=","LevelUnlockAdventure":1}' >"$work/app.plain"
"$build/bin/tambrel-tool" encrypt --in "$work/app.plain" --out "$seed/$("$build/bin/tambrel-tool" md5 dataapp.dat | tr -d '"\n')" >/dev/null
"$build/bin/tambrel-tool-app" show-save "$seed" >"$work/seed-save.json" 2>/dev/null
# Every tab of the menu in turn, the leaderboard last.
echo '[{"t":2.5,"tap":"Canvas/Tabs/TabBar/1"},{"t":4,"tap":"Canvas/Tabs/TabBar/2"},{"t":8,"tap":"Canvas/Tabs/TabBar/3"},{"t":10,"tap":"Canvas/Tabs/TabBar/0"},{"t":12,"tap":"Canvas/Tabs/TabBar/2"}]' >"$work/tour.json"
echo "seed run: $(cat "$work/seed.json" 2>/dev/null | head -c 200)"

for mode in "${modes[@]}"; do
    MP3="$source_dir/assets/songs/copper-road.mp3" python3 "$here/hostile_server.py" "$port" "$mode" 2>"$work/server-$mode.log" &
    server=$!
    sleep 0.5
    echo "== $mode"
    for command in "api get_data_state" "api get_list_songs" "fetch-song $work/song.json"; do
        start=$(date +%s.%N)
        timeout 120 "$build/bin/tambrel-tool-app" --config "$work/config.json" $command --timeout 15 \
            --data-dir "$work/tool-$mode" >"$work/out" 2>"$work/err"
        rc=$?
        printf '  tool %-22s rc=%-3s %5.1fs  %s | %s\n' "${command%% /*}" "$rc" \
            "$(echo "$(date +%s.%N) - $start" | bc)" "$(head -c 150 "$work/out" | tr '\n' ' ')" \
            "$(tail -c 200 "$work/err" | tr '\r\n' '  ')"
    done
    # A song whose files are not shipped, so they come from the hostile media host.
    for run in "--quit-after 20 --script $work/tour.json" "--song-record $work/song.json --autoplay --quit-after 40"; do
        data="$work/game-$mode"
        rm -rf "$data" && cp -a "$seed" "$data"
        start=$(date +%s.%N)
        timeout 180 "$build/bin/tambrel" --headless $run --config "$work/config.json" --data-dir "$data" \
            --report "$work/r.json" --log "$work/game-$mode.log" >/dev/null 2>&1
        rc=$?
        "$build/bin/tambrel-tool-app" show-save "$data" >"$work/after.json" 2>/dev/null
        saved=$(python3 - "$work/seed-save.json" "$work/after.json" <<'EOF'
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
def best(d):
    rows = d.get("song progress", {}).get("content") or []
    return {r.get("IdMusic"): (r.get("star", 0), r.get("score", 0)) for r in rows}
before, after = best(a), best(b)
lost = [k for k, v in before.items() if k not in after or after[k] < v]
user = (b.get("app data", {}).get("content") or {}).get("User") or {}
print(("save kept" if not lost else "PROGRESS LOST " + ",".join(lost)) + ("" if "UserId" in user else ", SIGNED OUT"))
EOF
)
        printf '  game %-32.32s rc=%-3s %5.1fs  %s  %s\n' "$run" "$rc" "$(echo "$(date +%s.%N) - $start" | bc)" \
            "$saved" "$(python3 -c "import json;r=json.load(open('$work/r.json'));print({k:r.get(k) for k in ('frames','seconds','scene','screen','error','completed')})" 2>&1 | tail -1)"
        rm -f "$work/r.json"
    done
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
done
echo "work folder: $work"
