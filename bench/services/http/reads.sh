#!/usr/bin/env bash
# Reads side by side: the bare cpp-httplib server and one tambrel-services instance answering
# get_data_state, each pinned to the same cores and wrk to others, so the ratio says what the
# services' own request handling costs rather than how busy the machine is. Rounds alternate the two
# servers so a change of load in the middle falls on both. Prints one line a measurement with the
# load average at that moment.
#
#   bench/services/http/reads.sh [BUILD_DIR]
#   SERVER_CPUS=0-3 WRK_CPUS=4-7 ROUNDS=3 DURATION=8s CONNECTIONS=64 THREADS=4 to change the set-up;
#   SERVICES_FLAGS="--access-log -" to measure with the access log on.
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD="${1:-build}"
SERVER_CPUS="${SERVER_CPUS:-0-3}"
WRK_CPUS="${WRK_CPUS:-4-7}"
ROUNDS="${ROUNDS:-3}"
DURATION="${DURATION:-8s}"
CONNECTIONS="${CONNECTIONS:-64}"
THREADS="${THREADS:-4}"
command -v wrk >/dev/null || { echo "wrk is missing: bash scripts/install-deps.sh --tools" >&2; exit 1; }
KEY="$(sed -n 's/.*"api_key": *"\([^"]*\)".*/\1/p' assets/fixture/config.json)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tambrel-bench-reads-XXXXXX")"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts a program that prints "listening on HOST:PORT"; its port and pid land in PORT_OF[name]
# and PID_OF[name].
declare -A PORT_OF PID_OF
start() {
  local name="$1" out="$WORK/$1.out"
  shift
  taskset -c "$SERVER_CPUS" "$@" >"$out" 2>"$out.err" &
  PIDS+=("$!")
  PID_OF[$name]="$!"
  for _ in $(seq 100); do
    grep -q "^listening on " "$out" && break
    sleep 0.1
  done
  PORT_OF[$name]="$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$out")"
}

# A process's CPU time so far in clock ticks (user + system, all its threads).
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# wrk's rate, p99, the server's CPU time a request in microseconds (a figure the machine's load
# moves far less than the rate), and wrk's error counts when there were any.
rate() {
  local pid="$1" url="$2" before after out
  before="$(ticks "$pid")"
  out="$(taskset -c "$WRK_CPUS" wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency -H "x-api-key: $KEY" "$url")"
  after="$(ticks "$pid")"
  awk -v used="$((after - before))" -v hz="$(getconf CLK_TCK)" \
    '/^Requests\/sec:/ {rate = $2} /requests in/ {n = $1} $1 == "99%" {p99 = $2}
     /Non-2xx|Socket errors/ {errors = errors " " $0}
     END {printf "%s %s %.1f%s\n", rate, p99, used * 1e6 / hz / n, errors}' <<<"$out"
}

start bare "$BUILD/bin/bench_bare_http"
# shellcheck disable=SC2086
start services "$BUILD/bin/tambrel-services" --port 0 --db "$WORK/services.sqlite" ${SERVICES_FLAGS:-}
BARE="${PORT_OF[bare]}"
SERVICES="${PORT_OF[services]}"
[ -n "$BARE" ] && [ -n "$SERVICES" ] || { cat "$WORK"/*.err >&2; exit 1; }
echo "cores: $(nproc); servers on $SERVER_CPUS, wrk on $WRK_CPUS ($THREADS threads, $CONNECTIONS connections, $DURATION)"
for round in $(seq "$ROUNDS"); do
  read -r bare bare_p99 bare_cpu bare_errors <<<"$(rate "${PID_OF[bare]}" "http://127.0.0.1:$BARE/bare")"
  load_bare="$(cut -d' ' -f1 /proc/loadavg)"
  read -r ours ours_p99 ours_cpu ours_errors <<<"$(rate "${PID_OF[services]}" \
    "http://127.0.0.1:$SERVICES/sv2/zuzavaravud/index.php?action=get_data_state&deviceid=bench")"
  load_ours="$(cut -d' ' -f1 /proc/loadavg)"
  printf 'round %d: bare %9s req/s %5s us CPU/req (p99 %s, load %s)  services %9s req/s %5s us CPU/req (p99 %s, load %s)  rate ratio %s, CPU ratio %s %s%s\n' \
    "$round" "$bare" "$bare_cpu" "$bare_p99" "$load_bare" "$ours" "$ours_cpu" "$ours_p99" "$load_ours" \
    "$(awk -v a="$ours" -v b="$bare" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="$bare_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.2f", a / b }')" "$bare_errors" "$ours_errors"
done
