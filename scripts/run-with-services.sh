#!/usr/bin/env bash
# Starts tambrel-services on loopback with the demo fixture, points the game at it and runs the game.
# Without the services binary the game runs on its shipped catalogue alone.
set -euo pipefail
cd "$(dirname "$0")/.."
GAME="$1"; shift
BIN_DIR="$(dirname "$GAME")"
PORT="${TAMBREL_SERVICES_PORT:-8765}"
ARGS=()
if [ -x "$BIN_DIR/tambrel-services" ] && [ -d assets/fixture ]; then
  DATA="${XDG_RUNTIME_DIR:-/tmp}/tambrel-services-$PORT"
  mkdir -p "$DATA"
  "$BIN_DIR/tambrel-services" --port "$PORT" --fixture assets/fixture --catalogue assets/Data --media assets \
    --db "$DATA/services.sqlite" --access-log - >"$DATA/services.out" 2>"$DATA/services.log" &
  SERVICES_PID=$!
  trap 'kill $SERVICES_PID 2>/dev/null || true' EXIT
  # The services print "listening on 127.0.0.1:PORT" once they accept connections.
  for _ in $(seq 50); do
    grep -q "^listening on " "$DATA/services.out" 2>/dev/null && break
    kill -0 "$SERVICES_PID" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q "^listening on " "$DATA/services.out" 2>/dev/null; then
    CONFIG=config/local-services.json
    if [ "$PORT" != 8765 ]; then
      # The settings file names port 8765; another port gets its own copy.
      CONFIG="$DATA/local-services.json"
      sed "s|127\.0\.0\.1:8765|127.0.0.1:$PORT|g" config/local-services.json >"$CONFIG"
    fi
    ARGS+=(--config "$CONFIG")
  else
    echo "tambrel-services did not start (see $DATA/services.log); the game runs on its shipped catalogue." >&2
  fi
fi
HEADLESS=0
for a in "$@"; do [ "$a" = "--headless" ] && HEADLESS=1; done
if [ $HEADLESS -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found; running under xvfb-run (use --headless for no window at all)." >&2
  "$(command -v xvfb-run)" -a -s "-screen 0 720x1280x24" "$GAME" "${ARGS[@]}" "$@"
else
  "$GAME" "${ARGS[@]}" "$@"
fi
