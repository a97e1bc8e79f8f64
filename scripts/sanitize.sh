#!/usr/bin/env bash
# Builds the tests that touch threads and the memory-heavy parsers under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the threaded ones under ThreadSanitizer, and runs them through ctest;
# non-zero on any failure or sanitizer report. .ci/run calls it after the plain tests.
#   scripts/sanitize.sh [asan] [tsan]    (both when none is named)
# Build folders: build-asan and build-tsan (below $TAMBREL_SANITIZE_DIR, by default the checkout).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="${TAMBREL_JOBS:-$(nproc)}"
ROOT_DIR="${TAMBREL_SANITIZE_DIR:-.}"

# The chart worker and the player's songs, the audio thread's fill record and the mixer, HTTP over
# curl, downloads, the services (a worker pool over SQLite), the MIDI reader and charting: every test
# of these binaries.
ASAN_TARGETS=(test_platform_audio test_platform_net test_library_download test_library_midi test_app_mysongs
  test_charting test_tools_services)
# The ones where another thread runs beside the main one.
TSAN_TARGETS=(test_platform_audio test_platform_net test_library_download test_app_mysongs test_tools_services)
# Of the game, the song clock and the replays (the rest is single-threaded scene code, slow under ASan).
GAME_TESTS="^(SongClock|Replay)"
# Tests that bound the memory a process takes: the sanitizers' shadow memory and quarantine are
# not the game's, so those bounds hold for the plain build only.
MEMORY_BOUNDS="AFormOfMillionsOfFieldsIsRefusedWithoutTheMemoryItWouldCost|HoldsItsMemory"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"

# run KIND FLAGS GAME TARGET...: configures and builds the targets (and test_game when GAME is "game")
# with FLAGS, then runs their tests and, with GAME, the game's song clock and replay tests.
run() {
  local kind="$1" flags="$2" game="$3"
  shift 3
  local dir="$ROOT_DIR/build-$kind" targets=("$@")
  [ "$game" = game ] && targets+=(test_game)
  echo "== $kind: ${targets[*]}"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBREL_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$dir" -j"$JOBS" --target "${targets[@]}"
  local labels status=0
  labels="^($(IFS='|'; echo "$*"))\$"
  (cd "$dir" && ctest -j"$JOBS" -L "$labels" -E "$MEMORY_BOUNDS" --timeout 900 --output-on-failure) || status=1
  if [ "$game" = game ]; then
    (cd "$dir" && ctest -j"$JOBS" -L "^test_game\$" -R "$GAME_TESTS" --timeout 900 --output-on-failure) || status=1
  fi
  return $status
}

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(asan tsan)
status=0
for kind in "${kinds[@]}"; do
  case "$kind" in
    asan) run asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined" game "${ASAN_TARGETS[@]}" ||
      status=1 ;;
    tsan) run tsan "-fsanitize=thread" no "${TSAN_TARGETS[@]}" || status=1 ;;
    *) echo "usage: $0 [asan] [tsan]" >&2; exit 2 ;;
  esac
done
exit $status
