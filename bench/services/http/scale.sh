#!/usr/bin/env bash
# The services on PostgreSQL with 1, 2 and 4 instances behind HAProxy, laid out as an operator on
# separate hosts would have them: each instance on cores of its own, PostgreSQL and HAProxy on
# others, wrk on others again. Measures score sends, sign-ins and reads through the balancer, and
# beside each sign-in figure the bare PBKDF2 server on the very cores the instances have, so the
# ratio compares like with like. Prints one line a measurement with the load average then.
#
#   bench/services/http/scale.sh [BUILD_DIR]
#   INSTANCE_CPUS="0-1 2-3 4-5 6-7" SUPPORT_CPUS=8-11 WRK_CPUS=12-14 COUNTS="1 2 4" DURATION=8s
#   CONNECTIONS=64 THREADS=3 RUNS=2 (send runs a cluster; the first after a 3 s warm-up) to change it.
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD="${1:-build}"
INSTANCE_CPUS="${INSTANCE_CPUS:-0-1 2-3 4-5 6-7}"
SUPPORT_CPUS="${SUPPORT_CPUS:-8-11}"
WRK_CPUS="${WRK_CPUS:-12-14}"
COUNTS="${COUNTS:-1 2 4}"
DURATION="${DURATION:-8s}"
CONNECTIONS="${CONNECTIONS:-64}"
RUNS="${RUNS:-2}"
export THREADS="${THREADS:-3}"
HERE=bench/services/http
for tool in wrk haproxy taskset; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/install-deps.sh --tools" >&2; exit 1; }
done
KEY="$(sed -n 's/.*"api_key": *"\([^"]*\)".*/\1/p' assets/fixture/config.json)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tambrel-bench-scale-XXXXXX")"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
read -r -a SETS <<<"$INSTANCE_CPUS"

load() {
  local label="$1" url="$2"
  shift 2
  local out rate p99 errors
  out="$(taskset -c "$WRK_CPUS" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency -H "x-api-key: $KEY" "$@" "$url")"
  rate="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  errors="$(grep -E "Non-2xx|Socket errors" <<<"$out" | tr -s ' ' | tr '\n' ';' || true)"
  printf '%-46s %10s req/s  p99 %8s  load %s  %s\n' "$label" "$rate" "$p99" "$(cut -d' ' -f1 /proc/loadavg)" "$errors"
  echo "$rate" >"$WORK/last-rate"
  awk '/requests in/ {print $1}' <<<"$out" >"$WORK/last-count"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The CPU time so far of the processes given, in clock ticks (user + system, all threads).
ticks() { local pid total=0; for pid in "$@"; do total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done; echo "$total"; }
# Microseconds of CPU a request: ticks used over the requests of the last load.
cpu_per_request() { awk -v t="$1" -v hz="$(getconf CLK_TCK)" -v n="$(cat "$WORK/last-count")" 'BEGIN { printf "%.0f", t * 1e6 / hz / n }'; }

echo "cores: $(nproc); instances on ${INSTANCE_CPUS// /, }; PostgreSQL and HAProxy on $SUPPORT_CPUS; wrk on $WRK_CPUS ($THREADS threads, $CONNECTIONS connections, $DURATION)"
OPEN=(--accounts-per-network-hour 1000000)
for n in $COUNTS; do
  cpus="$(IFS=,; echo "${SETS[*]:0:$n}")"
  # The yardstick on the same cores: every instance's cores together.
  taskset -c "$cpus" "$BUILD/bin/bench_bare_http" >"$WORK/bare$n.out" 2>&1 &
  bare_pid="$!"
  PIDS+=("$bare_pid")
  for _ in $(seq 100); do grep -q "^listening on " "$WORK/bare$n.out" && break; sleep 0.1; done
  bare="http://127.0.0.1:$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$WORK/bare$n.out")"
  # Taken just before and just after the sign-ins (the server idles meanwhile), so a change of
  # the machine's load in between falls on both sides of the ratio.
  bare_hash() {
    local before
    before="$(ticks "$bare_pid")"
    load "bare PBKDF2 on $cpus" "$bare/hash" -s "$HERE/hash.lua"
    bare_cpu="$(cpu_per_request "$(( $(ticks "$bare_pid") - before ))")"
  }

  CLUSTER_INSTANCE_CPUS="${SETS[*]:0:$n}" CLUSTER_SUPPORT_CPUS="$SUPPORT_CPUS" \
    bash scripts/run-cluster.sh "$n" --port 0 --build "$BUILD" -- "${OPEN[@]}" >"$WORK/cluster$n.out" 2>&1 &
  cluster="$!"
  PIDS+=("$cluster")
  for _ in $(seq 300); do grep -q "^ready" "$WORK/cluster$n.out" 2>/dev/null && break; sleep 0.1; done
  B="$(sed -n 's/^balancer //p' "$WORK/cluster$n.out")"
  [ -n "$B" ] || { cat "$WORK/cluster$n.out" >&2; exit 1; }
  python3 "$HERE/players.py" "$B" "$KEY" 256 pg >"$WORK/pg$n-players"
  # A fresh cluster first opens its connections and prepares its statements: warm it up unmeasured.
  PLAYERS="$WORK/pg$n-players" taskset -c "$WRK_CPUS" wrk -t"$THREADS" -c"$CONNECTIONS" -d3s -H "x-api-key: $KEY" \
    -s "$HERE/submit.lua" "$B" >/dev/null
  for run in $(seq "$RUNS"); do
    PLAYERS="$WORK/pg$n-players" load "$n instance(s): score sends, run $run" "$B" -s "$HERE/submit.lua"
  done
  read -r -a instances <<<"$(awk '/^instance/ {printf "%s ", $2}' "$WORK/cluster$n.out")"
  bare_hash
  hash_before="$(cat "$WORK/last-rate")"
  before="$(ticks "${instances[@]}")"
  PLAYERS="$WORK/pg$n-players" load "$n instance(s): sign-ins" "$B" -s "$HERE/signin.lua"
  signins="$(cat "$WORK/last-rate")"
  ours_cpu="$(cpu_per_request "$(( $(ticks "${instances[@]}") - before ))")"
  bare_hash
  hash_mean="$(awk -v a="$hash_before" -v b="$(cat "$WORK/last-rate")" 'BEGIN { print (a + b) / 2 }')"
  echo "    sign-ins / bare hash on the same cores (mean of before and after): $(ratio "$signins" "$hash_mean");" \
    "instances' CPU a sign-in ${ours_cpu} us, bare's a hash ${bare_cpu} us"
  load "$n instance(s): get_data_state" "$B/sv2/zuzavaravud/index.php?action=get_data_state&deviceid=bench"
  load "$n instance(s): a ranking page" \
    "$B/sv2/zuzavaravud/index.php?action=get_scores_by_music2&IdMusic=1&type=all&limitStart=0&deviceid=bench"
  kill "$cluster" "$bare_pid"
  wait "$cluster" "$bare_pid" 2>/dev/null || true
done
