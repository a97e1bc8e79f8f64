#!/usr/bin/env bash
# Builds the Debian package of the build folder with CPack into a temporary folder and checks its
# name, its declared library dependencies and where it puts the programs and the data.
# usage: debian-package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
CPACK="$1"
BUILD="$(cd "$2" && pwd)"
VERSION="$3"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tambrel-deb.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$WORK" && "$CPACK" -G DEB -B "$WORK" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log" >&2; fail "cpack"; }
deb="$WORK/tambrel_${VERSION}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$WORK")"

depends="$(dpkg-deb -f "$deb" Depends)"
for library in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libcurl4 libssl3 libepoxy0 libstdc++6 fontconfig; do
  case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
[ "$(dpkg-deb -f "$deb" Package)" = tambrel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$VERSION" ] || fail "version"

dpkg-deb -c "$deb" | awk '{print $NF}' >"$WORK/files"
for f in ./usr/bin/tambrel ./usr/bin/tambrel-tool ./usr/bin/tambrel-tool-app ./usr/bin/tambrel-services \
  ./usr/share/tambrel/config/tambrel.json ./usr/share/tambrel/assets/Data/data \
  ./usr/share/tambrel/assets/songs/copper-road.mid ./usr/share/applications/com.tambrel.Tambrel.desktop \
  ./usr/share/icons/hicolor/256x256/apps/tambrel.png ./usr/share/metainfo/com.tambrel.Tambrel.metainfo.xml \
  ./usr/share/man/man6/tambrel.6; do
  grep -qx -- "$f" "$WORK/files" || fail "the package lacks $f"
done
echo "$(basename "$deb"): Depends: $depends"
