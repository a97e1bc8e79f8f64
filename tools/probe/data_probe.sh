#!/usr/bin/env bash
# Starts the game headless on data folders spoiled in many ways (garbage, wrong JSON types, huge or
# deeply nested values, folders where files belong) and says how each start and each played song
# ended: exit code, frames shown, the report's error, and whether the progress of the seed survived.
# usage: tools/probe/data_probe.sh BUILD_DIR [CASE...]
set -u
build=$(cd "$1" && pwd)
shift
source_dir=$(cd "$build" && cmake -LA -N . 2>/dev/null | sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p')
tool="$build/bin/tambrel-tool"
work=$(mktemp -d /tmp/tambrel-data-probe.XXXXXX)
cat >"$work/offline.json" <<EOF
{"MediaBaseUrl": "file://$source_dir/assets/",
 "UrlServers": [{"index":0,"name":"sv2","server":"http://127.0.0.1:9/"},{"index":1,"name":"sv1","server":"http://127.0.0.1:9/"}]}
EOF
APP=$("$tool" md5 dataapp.dat | tr -d '"\n')
SETTING=$("$tool" md5 datasetting.dat | tr -d '"\n')
LEVEL=$("$tool" md5 datalevel.dat | tr -d '"\n')
ADVENTURE=$("$tool" md5 dataleveladventure.dat | tr -d '"\n')
STATE=$("$tool" md5 datastate.dat | tr -d '"\n')
SONGS="$("$tool" md5 data_songs | tr -d '"\n')dss"

seed="$work/seed"
"$build/bin/tambrel" --headless --autoplay --song 1 --config "$work/offline.json" --data-dir "$seed" \
    --report "$work/seed.json" >/dev/null 2>&1
"$tool" show-save "$seed" >"$work/seed-save.json" 2>/dev/null

# put NAME JSON-TEXT: the text enciphered as the game stores it.
put() {
    printf '%s' "$2" >"$work/plain"
    "$tool" encrypt --in "$work/plain" --out "$data/$1" >/dev/null 2>&1 || echo "  (could not encipher $1)"
}
nested() { python3 -c "import sys; n=int(sys.argv[1]); print('['*n + ']'*n, end='')" "$1"; }

declare -A cases=(
    [app-wrong-types]='put $APP "{\"User\":\"me\",\"numDiamonds\":[1],\"countPlayApp\":\"abc\",\"LevelUnlockAdventure\":{\"a\":1},\"IdMusicPlayLast\":5,\"versionCodeInstall\":null,\"numJewelsDevice\":\"x\",\"isShowRateApp\":[]}"'
    [app-user-wrong-types]='put $APP "{\"User\":{\"UserId\":[],\"UserName\":5,\"Pwd\":{},\"type\":7,\"jewels\":\"lots\"},\"numDiamonds\":\"!!notbase64\"}"'
    [app-diamonds-huge]='put $APP "{\"numDiamonds\":\"OTk5OTk5OTk5OTk5OTk5OTk5OTk5OTk5OTk5OTk5OTk5OQ==\",\"countPlayApp\":1e300,\"LevelUnlockAdventure\":-99999999999}"'
    [settings-wrong-types]='put $SETTING "{\"volumeMusic\":\"loud\",\"volumeSound\":[],\"language\":42,\"audioOffsetMs\":\"x\"}"'
    [settings-language-path]='put $SETTING "{\"volumeMusic\":-5,\"volumeSound\":1e308,\"language\":\"../../../etc/passwd\",\"audioOffsetMs\":1e300}"'
    [settings-language-unknown]='put $SETTING "{\"language\":\"xx\",\"audioOffsetMs\":-1e300}"'
    [progress-wrong-types]='put $LEVEL "[1,\"a\",null,[],{\"IdMusic\":5,\"star\":\"x\",\"score\":[],\"IsUnlock\":{}},{\"IdMusic\":\"1\",\"star\":3,\"score\":11906},{\"IdMusic\":\"2\",\"star\":1e300,\"score\":-5,\"level\":\"x\"}]"'
    [progress-object]='put $LEVEL "{\"IdMusic\":\"1\",\"star\":3}"'
    [progress-garbage]='head -c 4000 /dev/urandom >"$data/$LEVEL"'
    [progress-truncated]='truncate -s 17 "$data/$LEVEL"'
    [progress-nested-deep]='put $LEVEL "$(nested 200000)"'
    [progress-huge]='put $LEVEL "[$(python3 -c "print(\",\".join(\"{\\\"IdMusic\\\":\\\"%d\\\",\\\"star\\\":1,\\\"score\\\":5}\" % i for i in range(400000)), end=\"\")")]"'
    [progress-folder]='rm -f "$data/$LEVEL"; mkdir -p "$data/$LEVEL/x"'
    [adventure-wrong-types]='put $ADVENTURE "[{\"IdMusic\":{},\"star\":\"three\"},7]"'
    [state-wrong-types]='put $STATE "{\"isShowAds\":[1],\"versionCode\":\"x\",\"linkApp\":{},\"isUpdate\":\"yes\"}"'
    [state-nested-deep]='put $STATE "{\"a\":$(nested 200000)}"'
    [catalogue-wrong-types]='put $SONGS "{\"data\":[1,\"x\",{\"IdMusic\":[],\"Name\":5,\"Data\":{},\"Level\":\"z\",\"StarRequired\":\"q\"}],\"date\":5}"'
    [catalogue-data-not-list]='put $SONGS "{\"data\":{\"a\":1},\"date\":[]}"'
    [everything-folders]='for f in $APP $SETTING $LEVEL $ADVENTURE $STATE deviceid analytics.jsonl notifications.json; do rm -rf "$data/$f"; mkdir -p "$data/$f"; done'
    [replays-a-file]='rm -rf "$data/replays"; echo x >"$data/replays"'
    [my-songs-a-file]='rm -rf "$data/my-songs"; echo x >"$data/my-songs"'
    [deviceid-garbage]='head -c 100000 /dev/urandom >"$data/deviceid"'
    [notifications-garbage]='head -c 5000 /dev/urandom >"$data/notifications.json"; printf "[{\"a\":" >"$data/analytics.jsonl"'
    [data-folder-a-file]='rm -rf "$data"; echo x >"$data"'
)
names=("$@")
[ ${#names[@]} -eq 0 ] && names=($(printf '%s\n' "${!cases[@]}" | sort))
for name in "${names[@]}"; do
    data="$work/$name"
    rm -rf "$data" && cp -a "$seed" "$data"
    eval "${cases[$name]}"
    echo "== $name"
    for run in "--quit-after 4" "--song 1 --autoplay"; do
        start=$(date +%s.%N)
        timeout 300 "$build/bin/tambrel" --headless $run --config "$work/offline.json" --data-dir "$data" \
            --report "$work/r.json" --log "$work/$name.log" >/dev/null 2>"$work/$name.err"
        rc=$?
        "$tool" show-save "$data" >"$work/after.json" 2>/dev/null
        saved=$(python3 - "$work/seed-save.json" "$work/after.json" <<'EOF'
import json, sys
try:
    a, b = (json.load(open(p)) for p in sys.argv[1:3])
except Exception as e:
    print("show-save failed"); sys.exit()
def best(d):
    rows = d.get("song progress", {}).get("content") or []
    return {r.get("IdMusic"): (r.get("star", 0), r.get("score", 0)) for r in rows if isinstance(r, dict)}
before, after = best(a), best(b)
lost = [k for k, v in before.items() if k not in after or after[k] < v]
print("progress kept" if not lost else "PROGRESS LOST " + ",".join(lost))
EOF
)
        printf '  %-22s rc=%-3s %5.1fs  %-14s %s %s\n' "$run" "$rc" "$(echo "$(date +%s.%N) - $start" | bc)" "$saved" \
            "$(python3 -c "import json;r=json.load(open('$work/r.json'));print({k:r.get(k) for k in ('frames','scene','screen','error','completed','score')})" 2>&1 | tail -1)" \
            "$(tail -c 160 "$work/$name.err" | tr '\n' ' ')"
        rm -f "$work/r.json"
    done
    ls "$data" 2>/dev/null | grep -c '\.bad' | sed 's/^/  copies kept beside: /'
done
echo "work folder: $work"
