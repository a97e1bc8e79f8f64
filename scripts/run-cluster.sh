#!/usr/bin/env bash
# Starts the services as an operator would run them for many players: a private PostgreSQL server,
# N tambrel-services instances on it and HAProxy in front, all on loopback. Prints the balancer's
# address and a settings file for the game's --config, then serves until interrupted (or for
# --seconds S) and stops everything it started.
#
#   scripts/run-cluster.sh N [--port P (0: a free one)] [--seconds S] [--build DIR] [-- extra tambrel-services flags]
#   build/bin/tambrel --config <the printed file> --headless --autoplay --song 1 --report r.json
#
# The lines it prints, for scripts that drive it: "balancer URL", "config FILE", "instance PID PORT"
# and "database URL", then "ready". KEEP_CLUSTER_DIR=1 leaves its folder (logs, settings) behind.
#
# As on separate hosts, each part may have cores of its own: CLUSTER_INSTANCE_CPUS="0-1 2-3 …" (one
# taskset list an instance, in order) and CLUSTER_SUPPORT_CPUS="8-11" (PostgreSQL and HAProxy). Each
# instance hashes passwords on as many threads as it has cores: its own when pinned, else an equal
# share of the machine's (a --hash-threads among the extra flags wins).
set -euo pipefail
cd "$(dirname "$0")/.."

COUNT="${1:-}"
[[ "$COUNT" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 N [--port P] [--seconds S] [--build DIR] [-- flags]" >&2; exit 2; }
shift
PORT=8780
SECONDS_TO_RUN=""
BUILD_DIR="${TAMBREL_BUILD_DIR:-build}"
EXTRA=()
while [ $# -gt 0 ]; do
  case "$1" in
    --port) PORT="$2"; shift 2 ;;
    --seconds) SECONDS_TO_RUN="$2"; shift 2 ;;
    --build) BUILD_DIR="$2"; shift 2 ;;
    --) shift; EXTRA=("$@"); break ;;
    *) echo "unknown flag $1" >&2; exit 2 ;;
  esac
done
SERVICES="$BUILD_DIR/bin/tambrel-services"
[ -x "$SERVICES" ] || { echo "no $SERVICES: build first (scripts/build.sh)" >&2; exit 1; }
command -v haproxy >/dev/null || { echo "HAProxy is missing: bash scripts/install-deps.sh --tools" >&2; exit 1; }

if [ "$PORT" = 0 ]; then
  PORT="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
fi
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tambrel-cluster-XXXXXX")"
PIDS=()
cleanup() {
  trap - EXIT INT TERM
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  bash scripts/private-postgres.sh stop "$WORK/pg" 2>/dev/null || true
  [ -n "${KEEP_CLUSTER_DIR:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 0' INT TERM

read -r -a INSTANCE_CPUS <<<"${CLUSTER_INSTANCE_CPUS:-}"
SUPPORT=()
[ -z "${CLUSTER_SUPPORT_CPUS:-}" ] || SUPPORT=(taskset -c "$CLUSTER_SUPPORT_CPUS")
HASHING=()
if [ "${#INSTANCE_CPUS[@]}" = 0 ]; then
  HASHING=(--hash-threads "$(( $(nproc) / COUNT > 0 ? $(nproc) / COUNT : 1 ))")
fi

# The database keeps every commit on disk before a client is told it succeeded.
DATABASE="$("${SUPPORT[@]}" bash scripts/private-postgres.sh start "$WORK/pg" $$ -c shared_buffers=256MB)"
echo "database $DATABASE"

BACKENDS=""
for i in $(seq "$COUNT"); do
  PIN=()
  cpus="${INSTANCE_CPUS[$((i - 1))]:-}"
  [ -z "$cpus" ] || PIN=(taskset -c "$cpus")
  "${PIN[@]}" "$SERVICES" --port 0 --db "$DATABASE" --trusted-proxy 127.0.0.1 --public-url "http://127.0.0.1:$PORT" \
    "${HASHING[@]}" "${EXTRA[@]}" >"$WORK/instance$i.out" 2>"$WORK/instance$i.log" &
  pid=$!
  PIDS+=("$pid")
  for _ in $(seq 100); do
    grep -q "^listening on " "$WORK/instance$i.out" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || { cat "$WORK/instance$i.log" >&2; exit 1; }
    sleep 0.1
  done
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$WORK/instance$i.out")"
  [ -n "$port" ] || { echo "instance $i did not start" >&2; cat "$WORK/instance$i.log" >&2; exit 1; }
  echo "instance $pid $port"
  BACKENDS+="    server s$i 127.0.0.1:$port check inter 500ms fall 2 rise 2"$'\n'
done

# A request that finds its instance gone before it was sent goes to another; one already sent is not
# sent again, so the client sees the error and its own failover decides.
cat >"$WORK/haproxy.cfg" <<EOF
global
    maxconn 4000
defaults
    mode http
    timeout connect 2s
    timeout client 40s
    timeout server 40s
    timeout http-keep-alive 10s
    option http-keep-alive
    option redispatch
    retries 3
    retry-on conn-failure empty-response
frontend game
    bind 127.0.0.1:$PORT
    # The instances' admin endpoints stay on their own ports; the clients' addresses go along.
    http-request deny if { path_beg /__admin }
    option forwardfor
    default_backend services
backend services
    balance roundrobin
$BACKENDS
EOF
"${SUPPORT[@]}" haproxy -f "$WORK/haproxy.cfg" -db >"$WORK/haproxy.log" 2>&1 &
PIDS+=("$!")
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
  sleep 0.1
done

URL="http://127.0.0.1:$PORT"
KEY="$(sed -n 's/.*"api_key": *"\([^"]*\)".*/\1/p' assets/fixture/config.json)"
sed -e "s|http://127\.0\.0\.1:8765|$URL|g" -e "s|\"X_API_KEY\": *\"[^\"]*\"|\"X_API_KEY\": \"$KEY\"|" \
  config/local-services.json >"$WORK/game-config.json"
echo "balancer $URL"
echo "config $WORK/game-config.json"
echo "ready"
if [ -n "$SECONDS_TO_RUN" ]; then
  sleep "$SECONDS_TO_RUN" &
  wait $! || true
else
  wait "${PIDS[-1]}" || true
fi
