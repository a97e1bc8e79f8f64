#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tambrel needs. Idempotent and quiet.
# With --tools also what the measuring scripts run by hand need (tools/charting renders test songs,
# scripts/run-cluster.sh balances instances, bench/services/http loads them).
set -euo pipefail

PACKAGES=(
  cmake g++ pkg-config ninja-build ccache
  python3  # the layer check (scripts/check-layers.py)
  libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libsdl2-image-dev
  libepoxy-dev libglm-dev
  libcurl4-openssl-dev libssl-dev openssl
  nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev
  libpq-dev postgresql  # the services' PostgreSQL backend, and the private servers its tests start
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libswresample-dev
  libaubio-dev  # onsets and pitch for charting a player's own songs (src/Charting)
  libqm-dsp-dev  # the tempo and beat tracker of the same (src/Charting)
  ffmpeg  # the test songs in every audio shape a player may drop (tests/Charting)
  libgtest-dev libgmock-dev libbenchmark-dev
  fontconfig fonts-noto-core fonts-noto-cjk fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  libegl-mesa0  # GL with no display: SDL's offscreen driver (render and picture tests, bench/render)
  dpkg-dev desktop-file-utils appstream
  midicsv  # the measuring stick for tambrel-tool's start-up (bench/midi)
  pulseaudio pulseaudio-utils stress-ng  # the song clock's drift on a sound server, idle and loaded (tools/drift)
  fuse3 libfuse3-dev  # a share whose reads hang, for the tests of the player's song folder (tests/app/mysongs)
)
if [ "${1:-}" = "--tools" ]; then
  PACKAGES+=(fluidsynth fluid-soundfont-gm lame aubio-tools python3-numpy espeak-ng
    haproxy wrk)  # scripts/run-cluster.sh and bench/services/http
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
