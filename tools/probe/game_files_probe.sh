#!/usr/bin/env bash
# Starts the game headless on what a hostile server or a broken disk leaves in the way: pipes and
# devices under the names of the files it reads, a --config that is a pipe, replays that are huge,
# endless or pipes, songs it must refuse, a cache file replaced by a link and a decompression-bomb
# cover. Says per case how the run ended (exit code, wall time, peak memory), the report's error,
# and whether the seed's progress and the planted files came through. Every case must end within
# 30 s and stay under 600 MB.
# usage: tools/probe/game_files_probe.sh BUILD_DIR [CASE...]
set -u
build=$(cd "$1" && pwd)
shift
source_dir=$(sed -n "s/^CMAKE_HOME_DIRECTORY:INTERNAL=//p" "$build/CMakeCache.txt")
tool="$build/bin/tambrel-tool"
work=$(mktemp -d /tmp/tambrel-files-probe.XXXXXX)
cat >"$work/offline.json" <<EOF
{"MediaBaseUrl": "file://$source_dir/assets/",
 "UrlServers": [{"index":0,"name":"sv2","server":"http://127.0.0.1:9/"},{"index":1,"name":"sv1","server":"http://127.0.0.1:9/"}]}
EOF
ADS=$("$tool" md5 ads | tr -d '"\n')
seed="$work/seed"
"$build/bin/tambrel" --headless --autoplay --song 1 --config "$work/offline.json" --data-dir "$seed" \
    --report "$work/seed.json" >/dev/null 2>&1
"$tool" show-save "$seed" >"$work/seed-save.json" 2>/dev/null

# A replay of N events in the game's own format (the song record of song 1).
replay() {
    python3 - "$1" "$2" <<'EOF'
import json, sys
n, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w") as out:
    out.write('{"format":"tambrel-replay","version":1,"seed":1,"songId":"1","chartMd5":"a","audioMd5":"b",'
              '"song":{"IdMusic":"1","Name":"x","Data":"songs/morning-lanterns.mid","Background":"songs/morning-lanterns.mp3"},'
              '"result":{},"events":[')
    event = '{"t":%d.5,"screen":"game","wait":0,"touch":"began","finger":0,"x":360,"y":900}'
    out.write(",".join(event % i for i in range(n)))
    out.write("]}")
EOF
}

# A PNG whose header says 20000 x 20000 and whose rows are all zero: about a megabyte on disk,
# 1.6 GB once unpacked.
bomb() {
    python3 - "$1" <<'EOF'
import struct, sys, zlib
w = h = 20000
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
z = zlib.compressobj(9)
row = b"\0" * (1 + w * 4)
body = b"".join(z.compress(row) for _ in range(h)) + z.flush()
with open(sys.argv[1], "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
              chunk(b"IDAT", body) + chunk(b"IEND", b""))
EOF
}

# A FUSE share whose "stuck.mp3" never answers a read and whose "late.mp3" answers only its first
# opening (tests/app/mysongs/blockingfs); SIGTERM answers the held reads and unmounts it. A process
# whose read the share holds cannot end before the share answers (the kernel waits for it), so
# the share lets go by itself after 28 s: the run's wall time then says when the game let go.
share_up() {
    mkdir -p "$1"
    timeout 28 "$build/bin/tambrel-test-blockingfs" "$1" "$source_dir/assets/songs/copper-road.mp3" 2>/dev/null &
    echo $! >"$1.pid"
    for _ in $(seq 50); do [ -f "$1/song.mp3" ] && return; sleep 0.1; done
    echo "    (no FUSE here: the share is missing)"
}
share_down() {
    [ -f "$1.pid" ] && kill "$(cat "$1.pid")" 2>/dev/null
    sleep 0.5
    umount -l "$1" 2>/dev/null
    rm -f "$1.pid"
}

declare -A cases=(
    [fifo-deviceid]='rm -f $data/deviceid; mkfifo $data/deviceid'
    [fifo-notifications]='mkfifo $data/notifications.json'
    [fifo-analytics]='mkfifo $data/analytics.jsonl'
    [fifo-ads-counter]='rm -f $data/$ADS; mkfifo $data/$ADS'
    [zero-deviceid]='rm -f $data/deviceid; ln -s /dev/zero $data/deviceid'
    [zero-notifications]='ln -sf /dev/zero $data/notifications.json'
    [zero-analytics]='ln -sf /dev/zero $data/analytics.jsonl'
    [huge-deviceid]='truncate -s 1G $data/deviceid'
    [config-fifo]='mkfifo $work/config.fifo; args="--config $work/config.fifo --quit-after 3"'
    [config-zero]='args="--config /dev/zero --quit-after 3"'
    [replay-2M-events]='replay 2000000 $work/big.json; args="--replay $work/big.json"'
    [replay-95k-events]='replay 95000 $work/mid.json; args="--replay $work/mid.json"'
    [replay-zero]='args="--replay /dev/zero"'
    [replay-fifo]='mkfifo $work/replay.fifo; args="--replay $work/replay.fifo"'
    [song-no-address]='echo "{\"IdMusic\":\"e\",\"Name\":\"e\"}" >$work/e.json; args="--song-record $work/e.json --autoplay"'
    [song-refused-scheme]='echo "{\"IdMusic\":\"e\",\"Name\":\"e\",\"Data\":\"gopher://h/a.mid\",\"Background\":\"gopher://h/a.mp3\"}" >$work/e.json; args="--song-record $work/e.json --autoplay"'
    [song-path-outside]='echo "{\"IdMusic\":\"e\",\"Name\":\"e\",\"Data\":\"a.mid\",\"DataPath\":\"/etc/passwd\",\"Background\":\"a.mp3\"}" >$work/e.json; args="--song-record $work/e.json --autoplay"'
    [song-cache-link]='for f in $data/song-cache/*; do rm -f $f; ln -s /etc/hostname $f; done; args="--song 1 --autoplay"'
    [mysongs-pipe]='mkdir -p $data/my-songs; cp $source_dir/assets/songs/*.mp3 $data/my-songs/; mkfifo $work/blocker.fifo; ln -s $work/blocker.fifo $data/my-songs/blocked.mp3; args="--quit-after 240"'
    [mysongs-stuck-share]='share_up $work/share; mkdir -p $data/my-songs; cp $source_dir/assets/songs/*.mp3 $data/my-songs/; rm $data/my-songs/copper-road.mp3; ln -s $work/share/stuck.mp3 $data/my-songs/share-stuck.mp3; ln -s $work/share/late.mp3 $data/my-songs/share-late.mp3; args="--quit-after 1200"'
    [cover-bomb]='bomb $work/bomb.png; mkdir -p $data/picture-cache; cp $work/bomb.png $data/picture-cache/$(printf %s "file://$source_dir/assets/songs/morning-lanterns.png" | md5sum | cut -c1-32); args="--quit-after 4"'
)
names=("$@")
[ ${#names[@]} -eq 0 ] && names=($(printf '%s\n' "${!cases[@]}" | sort))
for name in "${names[@]}"; do
    data="$work/data-$name"
    rm -rf "$data" && cp -a "$seed" "$data"
    args="--quit-after 3"
    eval "${cases[$name]}"
    before=$(ls -la "$data" | md5sum)
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/time" timeout 60 "$build/bin/tambrel" --headless --config "$work/offline.json" \
        --data-dir "$data" $args --report "$work/r.json" >"$work/log-$name" 2>&1
    rc=$?
    seconds=$(echo "$(date +%s.%N) - $start" | bc)
    rss=$(( $(tail -1 "$work/time" 2>/dev/null || echo 0) / 1024 ))
    "$tool" show-save "$data" >"$work/after.json" 2>/dev/null
    kept=$(python3 - "$work/seed-save.json" "$work/after.json" <<'EOF'
import json, sys
try:
    a, b = (json.load(open(p)) for p in sys.argv[1:3])
except Exception as e:
    print("save unreadable"); sys.exit()
rows = lambda d: {r.get("IdMusic"): (r.get("star", 0), r.get("score", 0)) for r in (d.get("song progress", {}).get("content") or [])}
lost = [k for k, v in rows(a).items() if rows(b).get(k, (0, 0)) < v]
print("save kept" if not lost else "PROGRESS LOST " + ",".join(lost))
EOF
)
    error=$(python3 -c "import json;print(json.load(open('$work/r.json')).get('error',''))" 2>/dev/null || echo "(no report)")
    verdict=ok
    (( $(echo "$seconds > 30" | bc) )) && verdict="HANG"
    (( rss > 600 )) && verdict="OVER 600 MB"
    printf '%-22s rc=%-3s %5.1fs %5d MB  %-4s %s  %s\n' "$name" "$rc" "$seconds" "$rss" "$verdict" "$kept" "${error:0:90}"
    case "$name" in
    fifo-deviceid) [ -p "$data/deviceid" ] && echo "    deviceid still the pipe it was" ;;
    zero-deviceid) [ -L "$data/deviceid" ] && echo "    deviceid still the link it was" ;;
    huge-deviceid) echo "    deviceid size now $(stat -c %s "$data/deviceid")" ;;
    mysongs-pipe) echo "    song cache after the run: $(ls "$data/song-cache" | wc -l) files (2 from the seed + a chart per song of my-songs)" ;;
    mysongs-stuck-share)
        echo "    song cache after the run: $(ls "$data/song-cache" | wc -l) files (2 from the seed + a chart per local song, copper-road left to the share)"
        grep -o "share-[a-z]*.mp3 could not be charted: .*" "$work/log-$name" | sed 's/^/    /'
        share_down $work/share ;;
    cover-bomb)
        kept=no
        for f in "$data"/picture-cache/*; do cmp -s "$work/bomb.png" "$f" && kept=yes; done
        [ $kept = yes ] && echo "    THE BOMB IS STILL CACHED" ||
            echo "    the bomb was refused by its header and the cover fetched again" ;;
    esac
    rm -f "$work/r.json" "$work"/*.fifo
done
echo "work folder: $work"
