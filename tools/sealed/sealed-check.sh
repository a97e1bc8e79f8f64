#!/usr/bin/env bash
# Runs the whole ctest suite of a build with something else on the game's default port 8765, inside
# network and process namespaces of its own (so other programs on this machine neither see nor
# disturb it, and every process listed is one the run started), and lists what the tests left running. Run by hand, as root or where `unshare -rn` is allowed.
#   tools/sealed/sealed-check.sh BUILD_DIR foreign   # a foreign server answers on 8765
#   tools/sealed/sealed-check.sh BUILD_DIR run       # ./run --headless (its services on 8765) beside
set -euo pipefail
BUILD="$(cd "$1" && pwd)"
MODE="$2"
HERE="$(cd "$(dirname "$0")" && pwd)"
ROOT="$(cd "$HERE/../.." && pwd)"
if [ "${TAMBREL_SEALED_INSIDE:-}" != 1 ]; then
  flags=(-n -p -f --mount-proc)
  [ "$(id -u)" -ne 0 ] && flags=(-r "${flags[@]}")
  exec env TAMBREL_SEALED_INSIDE=1 unshare "${flags[@]}" bash "$0" "$@"
fi
ip link set lo up
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tambrel-sealed.XXXXXX")"
beside=""
# ./run is its own process group (setsid): the game, its services and the script end together.
stop_beside() {
  [ -n "$beside" ] || return 0
  kill -- "-$beside" 2>/dev/null || kill "$beside" 2>/dev/null || true
  wait "$beside" 2>/dev/null || true
}
trap 'stop_beside; rm -rf "$WORK"' EXIT
case "$MODE" in
  foreign)
    setsid python3 "$HERE/foreign_server.py" 8765 "$WORK/foreign.log" &
    beside=$!
    ;;
  run)
    XDG_RUNTIME_DIR="$WORK" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config" \
      TAMBREL_BUILD_DIR="$BUILD" setsid "$ROOT/run" --headless --quit-after 100000 >"$WORK/run.log" 2>&1 &
    beside=$!
    ;;
  *) echo "usage: $0 BUILD_DIR foreign|run" >&2; exit 2 ;;
esac
for _ in $(seq 100); do
  (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null && break
  sleep 0.1
done
(exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null || { echo "nothing listens on 8765" >&2; exit 1; }
status=0
(cd "$BUILD" && ctest -j8 --timeout 600 --output-on-failure) >"$WORK/ctest.log" 2>&1 || status=$?
grep -E "tests passed|\*\*\*Failed|\*\*\*Timeout|Exception" "$WORK/ctest.log" || true
if [ "$MODE" = foreign ]; then
  touch "$WORK/foreign.log"
  echo "requests that reached the foreign server: $(wc -l <"$WORK/foreign.log")"
  cut -d' ' -f2- "$WORK/foreign.log" | sed 's/?.*//' | sort | uniq -c | sort -rn | head -20
fi
[ "$MODE" = run ] && kill -0 "$beside" 2>/dev/null && echo "./run --headless was still running beside the tests"
stop_beside
beside=""
sleep 1
left="$(ps -eo pid=,args= | grep -E "tambrel|foreign_server" | grep -v -E "grep|sealed-check" || true)"
if [ -n "$left" ]; then
  echo "left running by the tests:"; echo "$left"; status=1
else
  echo "nothing the tests started is left running"
fi
exit $status
