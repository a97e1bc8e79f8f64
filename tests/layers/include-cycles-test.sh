#!/usr/bin/env bash
# The cluster finder on a small planted tree: a loop of three units through a header and a source
# of another name, a unit outside the loop, and a pair that reach each other.
set -euo pipefail
FIND="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
plant() {
  local file="$tmp/src/$1"
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}
plant game/run/Manager.h '#pragma once'
plant game/run/Manager.cpp '#include "game/run/Manager.h"' '#include "game/run/Piece.h"'
plant game/run/Piece.h '#pragma once' '#include "game/rules/Clock.h"'
plant game/run/PieceJudge.cpp '#include "game/run/Piece.h"' '#include "Course.h"'
plant game/run/Course.h '#pragma once'
plant game/run/Course.cpp '#include "game/run/Course.h"' '#include "game/run/Manager.h"'
plant game/rules/Clock.h '#pragma once'
plant app/store/Language.h '#pragma once'
plant app/store/Language.cpp '#include "app/store/Language.h"' '#include "app/store/Stored.h"'
plant app/store/Stored.h '#pragma once' '#include "app/store/Language.h"'
out="$(python3 "$FIND" "$tmp")"
expected='cluster of 2: app/store/Language app/store/Stored
  app/store/Language -> app/store/Stored  (src/app/store/Language.cpp:2)
  app/store/Stored -> app/store/Language  (src/app/store/Stored.h:2)
cluster of 3: game/run/Course game/run/Manager game/run/Piece
  game/run/Course -> game/run/Manager  (src/game/run/Course.cpp:2)
  game/run/Manager -> game/run/Piece  (src/game/run/Manager.cpp:2)
  game/run/Piece -> game/run/Course  (src/game/run/PieceJudge.cpp:2)'
if [ "$out" != "$expected" ]; then
  echo "FAIL: expected"; echo "$expected"; echo "got"; echo "$out"; exit 1
fi
# Once the loop is opened (the course no longer includes the manager) no cluster is left in game.
plant game/run/Course.cpp '#include "game/run/Course.h"'
out="$(python3 "$FIND" "$tmp" game)"
[ -z "$out" ] || { echo "FAIL: a cluster left after the loop was opened:"; echo "$out"; exit 1; }
echo "ok   clusters found with the includes that close them"
