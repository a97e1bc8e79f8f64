#!/usr/bin/env bash
# The services under HTTP load on loopback, side by side in one run with a bare cpp-httplib server
# (bench_bare_http) as the yardstick: reads, score sends and password sign-ins, on SQLite alone and
# on PostgreSQL with 1, 2 and 4 instances behind HAProxy (scripts/run-cluster.sh). Needs wrk and
# HAProxy (scripts/install-deps.sh --tools). Prints one line a measurement.
#
#   bench/services/http/run.sh [BUILD_DIR]       DURATION=10s CONNECTIONS=64 THREADS=4 to change the load
set -euo pipefail
cd "$(dirname "$0")/../../.."
BUILD="${1:-build}"
DURATION="${DURATION:-10s}"
CONNECTIONS="${CONNECTIONS:-64}"
export THREADS="${THREADS:-4}"
HERE=bench/services/http
for tool in wrk haproxy; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash scripts/install-deps.sh --tools" >&2; exit 1; }
done
KEY="$(sed -n 's/.*"api_key": *"\([^"]*\)".*/\1/p' assets/fixture/config.json)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tambrel-bench-http-XXXXXX")"
PIDS=()
CLUSTER=""
cleanup() {
  for pid in "${PIDS[@]}" $CLUSTER; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}" $CLUSTER; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

# Starts a program that prints "listening on HOST:PORT"; its port lands in PORT_OF[name].
declare -A PORT_OF
start() {
  local name="$1" out="$WORK/$1.out"
  shift
  "$@" >"$out" 2>"$out.err" &
  PIDS+=("$!")
  for _ in $(seq 100); do
    grep -q "^listening on " "$out" && break
    sleep 0.1
  done
  PORT_OF[$name]="$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$out")"
}

# wrk's requests a second, with its error counts when there were any.
load() {
  local label="$1" url="$2"
  shift 2
  local out
  out="$(wrk -t"$THREADS" -c"$CONNECTIONS" -d"$DURATION" --latency -H "x-api-key: $KEY" "$@" "$url")"
  local rate p50 p99 errors
  rate="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  p50="$(awk '$1 == "50%" {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  errors="$(grep -E "Non-2xx|Socket errors" <<<"$out" | tr -s ' ' | tr '\n' ';' || true)"
  printf '%-44s %10s req/s  p50 %8s  p99 %8s  %s\n' "$label" "$rate" "$p50" "$p99" "$errors"
  echo "$rate" >"$WORK/last-rate"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "cores: $(nproc); wrk $THREADS threads, $CONNECTIONS connections, $DURATION each"
start bare "$BUILD/bin/bench_bare_http"
BARE="${PORT_OF[bare]}"
load "bare cpp-httplib GET" "http://127.0.0.1:$BARE/bare"
bare_read="$(cat "$WORK/last-rate")"
load "bare PBKDF2 (100,000) POST" "http://127.0.0.1:$BARE/hash" -s "$HERE/hash.lua"
bare_hash="$(cat "$WORK/last-rate")"

API="/sv2/zuzavaravud/index.php"
reads() {
  local label="$1" base="$2"
  load "$label get_data_state" "$base$API?action=get_data_state&deviceid=bench"
  echo "    reads / bare: $(ratio "$(cat "$WORK/last-rate")" "$bare_read")"
  load "$label get_scores_by_music2 (a page)" "$base$API?action=get_scores_by_music2&IdMusic=1&type=all&limitStart=0&deviceid=bench"
}

# SQLite alone: one instance on a file.
# Every benchmark player signs up from loopback, one network: its hourly allowance of new accounts
# is lifted.
OPEN=(--accounts-per-network-hour 1000000)
start sqlite "$BUILD/bin/tambrel-services" --port 0 --db "$WORK/services.sqlite" "${OPEN[@]}"
S="http://127.0.0.1:${PORT_OF[sqlite]}"
python3 "$HERE/players.py" "$S" "$KEY" 256 sq >"$WORK/sqlite-players"
reads "SQLite, 1 instance:" "$S"
PLAYERS="$WORK/sqlite-players" load "SQLite, 1 instance: score sends" "$S" -s "$HERE/submit.lua"
PLAYERS="$WORK/sqlite-players" load "SQLite, 1 instance: sign-ins" "$S" -s "$HERE/signin.lua"
echo "    sign-ins / bare hash: $(ratio "$(cat "$WORK/last-rate")" "$bare_hash")"
kill "${PIDS[-1]}"

# PostgreSQL: 1, 2 and 4 instances behind the balancer, each on a fresh database.
for n in 1 2 4; do
  bash scripts/run-cluster.sh "$n" --port 0 --build "$BUILD" -- "${OPEN[@]}" >"$WORK/cluster$n.out" 2>&1 &
  CLUSTER="$!"
  for _ in $(seq 300); do
    grep -q "^ready" "$WORK/cluster$n.out" && break
    sleep 0.1
  done
  B="$(sed -n 's/^balancer //p' "$WORK/cluster$n.out")"
  [ -n "$B" ] || { cat "$WORK/cluster$n.out" >&2; exit 1; }
  python3 "$HERE/players.py" "$B" "$KEY" 256 pg >"$WORK/pg$n-players"
  if [ "$n" = 1 ]; then
    first="http://127.0.0.1:$(awk '/^instance/ {print $3; exit}' "$WORK/cluster$n.out")"
    reads "PostgreSQL, 1 instance (direct):" "$first"
  fi
  # A fresh cluster first opens its connections and prepares its statements: warm it up unmeasured.
  PLAYERS="$WORK/pg$n-players" wrk -t"$THREADS" -c"$CONNECTIONS" -d3s -H "x-api-key: $KEY" -s "$HERE/submit.lua" "$B" >/dev/null
  PLAYERS="$WORK/pg$n-players" load "PostgreSQL, $n instance(s): score sends" "$B" -s "$HERE/submit.lua"
  PLAYERS="$WORK/pg$n-players" load "PostgreSQL, $n instance(s): sign-ins" "$B" -s "$HERE/signin.lua"
  echo "    sign-ins / bare hash: $(ratio "$(cat "$WORK/last-rate")" "$bare_hash")"
  load "PostgreSQL, $n instance(s): get_data_state" "$B$API?action=get_data_state&deviceid=bench"
  kill "$CLUSTER"
  wait "$CLUSTER" 2>/dev/null || true
  CLUSTER=""
done
