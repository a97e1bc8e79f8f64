#!/usr/bin/env bash
# A throwaway PostgreSQL server in a folder of its own, for the services' tests, benchmarks and
# scripts/run-cluster.sh. Run as root, the server runs as the unprivileged user "nobody".
#
#   private-postgres.sh start DIR [OWNER_PID] [-c name=value ...]
#       initdb into DIR/data, start on a free port of 127.0.0.1 (socket in DIR), create the database
#       "tambrel", print its postgresql:// address. With OWNER_PID, a watchdog stops the server and
#       removes DIR once that process has ended, so nothing outlives whoever asked for it.
#   private-postgres.sh stop DIR       stop the server and remove DIR
#   private-postgres.sh restart DIR    stop and start again on the same port (a database restart)
set -euo pipefail

BIN="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$BIN" ] || [ ! -x "$BIN/initdb" ]; then
  echo "private-postgres: no PostgreSQL server installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  local dir="$1"
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$BIN/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 ||
      as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
}

start_server() {
  local dir="$1" port="$2"
  as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c port=$port -c listen_addresses=127.0.0.1 -c unix_socket_directories=$dir $(cat "$dir/settings")" \
    start >/dev/null
}

cmd="${1:-}"
dir="${2:-}"
[ -n "$dir" ] || { echo "usage: $0 start|stop|restart DIR [OWNER_PID] [-c name=value ...]" >&2; exit 2; }

case "$cmd" in
  start)
    owner="${3:-}"
    shift 2
    [ -n "$owner" ] && shift
    mkdir -p "$dir"
    if [ "$(id -u)" -eq 0 ]; then
      chown nobody:nogroup "$dir"
      # The server's user must be able to pass through the folder DIR was made in (mktemp makes it 0700).
      chmod o+x "$(dirname "$dir")"
    fi
    as_owner "$BIN/initdb" -D "$dir/data" -U tambrel -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    printf '%s ' -c max_connections=400 "$@" >"$dir/settings"
    # A port picked at random may be taken by the time the server binds it; try a few.
    started=""
    for _ in 1 2 3 4 5 6 7 8; do
      port=$((20000 + RANDOM % 40000))
      if start_server "$dir" "$port" 2>>"$dir/start.log"; then started=1; break; fi
    done
    [ -n "$started" ] || { cat "$dir/start.log" "$dir/server.log" >&2 2>/dev/null; exit 1; }
    echo "$port" >"$dir/port"
    "$BIN/psql" -q -h "$dir" -p "$port" -U tambrel -d postgres -c "CREATE DATABASE tambrel" >/dev/null
    if [ -n "$owner" ]; then
      setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done; exec "$2" stop "$3"' \
        watchdog "$owner" "$0" "$dir" </dev/null >/dev/null 2>&1 &
    fi
    echo "postgresql://tambrel@127.0.0.1:$port/tambrel"
    ;;
  stop)
    stop_server "$dir"
    rm -rf "$dir"
    ;;
  restart)
    stop_server "$dir"
    start_server "$dir" "$(cat "$dir/port")"
    ;;
  *)
    echo "usage: $0 start|stop|restart DIR [OWNER_PID] [-c name=value ...]" >&2
    exit 2
    ;;
esac
