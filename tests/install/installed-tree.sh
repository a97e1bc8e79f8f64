#!/usr/bin/env bash
# shellcheck disable=SC2016 # the single-quoted scripts expand their own arguments
# Installs the build into a temporary DESTDIR and runs the game, the tool and the services from there
# alone: the checkout and the build folder are hidden (an empty folder mounted over each, where the
# system lets a mount namespace be made) and TAMBREL_DATA_DIR is unset. Checks the desktop entry and the
# metainfo on the way, and that a missing data folder or a broken operator file stops the game.
# usage: installed-tree.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail
CMAKE="$1"
BUILD="$(cd "$2" && pwd)"
SOURCE="$(cd "$3" && pwd)"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tambrel-installed.XXXXXX")"
services=""
# The services this test starts end with it, whichever way it ends.
trap '[ -n "$services" ] && kill "$services" 2>/dev/null; rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR="$WORK/dest" "$CMAKE" --install "$BUILD" --prefix /usr >"$WORK/install.log"
PREFIX="$WORK/dest/usr"
for f in bin/tambrel bin/tambrel-tool bin/tambrel-tool-app bin/tambrel-services \
  share/tambrel/config/tambrel.json share/tambrel/assets/Data/data share/tambrel/assets/Data/dataadventure \
  share/tambrel/assets/Language/en.json share/tambrel/assets/songs/morning-lanterns.mp3 \
  share/tambrel/assets/fixture/config.json \
  share/applications/com.tambrel.Tambrel.desktop share/metainfo/com.tambrel.Tambrel.metainfo.xml \
  share/man/man6/tambrel.6 share/man/man1/tambrel-tool.1 share/man/man1/tambrel-services.1; do
  [ -f "$PREFIX/$f" ] || fail "not installed: $f"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$PREFIX/share/icons/hicolor/${size}x${size}/apps/tambrel.png" ] || fail "no ${size}x${size} icon"
done

# scripts/install-deps.sh installs both validators; without them the check fails rather than pass unchecked.
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (scripts/install-deps.sh)"
desktop-file-validate "$PREFIX/share/applications/com.tambrel.Tambrel.desktop" || fail "desktop entry"
command -v appstreamcli >/dev/null || fail "appstreamcli is not installed (scripts/install-deps.sh)"
appstreamcli validate --no-net "$PREFIX/share/metainfo/com.tambrel.Tambrel.metainfo.xml" >"$WORK/appstream.log" ||
  { cat "$WORK/appstream.log" >&2; fail "metainfo"; }

# Hides both folders for the command only: the mounts live and die in the command's own namespace.
HIDE=0
if unshare -m sh -c 'mount -t tmpfs tmpfs "$1"' _ "$BUILD" 2>/dev/null; then
  HIDE=1
else
  echo "note: no mount namespace here; the installed programs run beside a visible checkout"
fi
# In a subshell (`hidden X &`, `$(hidden X)`) the command takes the subshell's own process, so $! is
# X's pid: killing a subshell that merely waits would leave X running.
hidden() {
  local run=()
  [ "$BASHPID" != "$$" ] && run=(exec)
  if [ $HIDE = 1 ]; then
    "${run[@]}" unshare -m bash -c 'mount -t tmpfs tmpfs "$1" && mount -t tmpfs tmpfs "$2" && shift 2 && exec "$@"' \
      _ "$BUILD" "$SOURCE" "$@"
  else
    "${run[@]}" "$@"
  fi
}
export XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data" XDG_CACHE_HOME="$WORK/cache" HOME="$WORK/home"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset TAMBREL_DATA_DIR
# The operator's settings point every address nowhere, so the installed game reaches no server that
# happens to run on this machine (the game's own services on 8765).
mkdir -p "$XDG_CONFIG_HOME/tambrel"
cp "$SOURCE/tests/support/nowhere-settings.json" "$WORK/nowhere.json"
cp "$WORK/nowhere.json" "$XDG_CONFIG_HOME/tambrel/tambrel.json"
cd "$WORK"
if [ $HIDE = 1 ]; then
  hidden sh -c '[ ! -e "$1/CMakeLists.txt" ] && [ ! -e "$2/bin" ]' _ "$SOURCE" "$BUILD" || fail "the checkout is not hidden"
fi

hidden "$PREFIX/bin/tambrel" --headless --autoplay --song 1 --report "$WORK/report.json" >"$WORK/run.log" 2>&1 ||
  { cat "$WORK/run.log" >&2; fail "the installed game did not finish song 1"; }
report="$(cat "$WORK/report.json")"
for field in '"completed":true' '"gameOver":false' '"stars":3' '"falls":0'; do
  case "$report" in *"$field"*) ;; *) fail "report lacks $field: $report" ;; esac
done

chart="$(hidden "$PREFIX/bin/tambrel-tool" check-chart "$PREFIX/share/tambrel/assets/songs/morning-lanterns.mid")" ||
  fail "check-chart failed"
case "$chart" in *'"Playable":true'*) ;; *) fail "check-chart: $chart" ;; esac

# The installed services serve the installed fixture and catalogues, started from any folder.
hidden "$PREFIX/bin/tambrel-services" --port 0 >"$WORK/services.out" 2>"$WORK/services.err" &
services=$!
for _ in $(seq 100); do
  grep -q "^listening on " "$WORK/services.out" 2>/dev/null && break
  kill -0 $services 2>/dev/null || break
  sleep 0.05
done
kill $services 2>/dev/null || true
wait $services 2>/dev/null || true
services=""
grep -q "^listening on 127.0.0.1:" "$WORK/services.out" || { cat "$WORK/services.err" >&2; fail "services did not start"; }
grep -q "^catalogue $PREFIX/share/tambrel/assets/Data: 6 songs" "$WORK/services.err" ||
  fail "services did not read the installed catalogue: $(cat "$WORK/services.err")"

# The operator's file is read after the shipped one: a broken one stops the game and is named.
echo '{"MediaBaseUrl": ' >"$XDG_CONFIG_HOME/tambrel/tambrel.json"
status=0
out="$(hidden "$PREFIX/bin/tambrel" --headless --quit-after 1 2>&1)" || status=$?
[ $status = 2 ] || fail "a broken operator file gave status $status"
[ "$out" = "tambrel: $XDG_CONFIG_HOME/tambrel/tambrel.json: not a JSON object" ] || fail "operator file: $out"
cp "$WORK/nowhere.json" "$XDG_CONFIG_HOME/tambrel/tambrel.json"

# Without its share/tambrel the installed game names the one place it looked, never the checkout.
mv "$PREFIX/share/tambrel" "$WORK/moved"
for command in "tambrel --headless --quit-after 1" "tambrel-tool md5 x"; do
  program="${command%% *}"
  status=0
  # shellcheck disable=SC2086 # the command's words
  out="$(hidden "$PREFIX/bin/$program" ${command#* } 2>&1)" || status=$?
  [ $status = 2 ] || fail "$program without its data gave status $status: $out"
  expected="$program: no assets folder in $PREFIX/share/tambrel (installed beside the program); set TAMBREL_DATA_DIR or pass --assets DIR"
  [ "$out" = "$expected" ] || fail "$program without its data: $out"
done
# TAMBREL_DATA_DIR finds the data wherever it went.
TAMBREL_DATA_DIR="$WORK/moved" hidden "$PREFIX/bin/tambrel" --headless --quit-after 1 >"$WORK/moved.log" 2>&1 ||
  { cat "$WORK/moved.log" >&2; fail "TAMBREL_DATA_DIR did not find the moved data"; }
echo "installed tree: song 1 played with three stars, check-chart passed, services served (checkout hidden: $HIDE)"
