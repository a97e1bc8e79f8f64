#!/usr/bin/env bash
# The layer check on small planted trees: each case writes a few files, runs scripts/check-layers.py
# on them and expects it to pass, or to fail naming the breach.
set -euo pipefail
CHECK="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0

# plant FILE LINE...: writes FILE below the case's tree, one line each.
plant() {
  local file="$tree/$1"
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# expect NAME pass|fail [TEXT]: runs the check on the case's tree; a failure must print TEXT.
expect() {
  local name="$1" want="$2" text="${3:-}" out rc=0
  out="$(python3 "$CHECK" "$tree" 2>&1)" || rc=$?
  if [ "$want" = pass ] && [ $rc -ne 0 ]; then
    echo "FAIL $name: the check refused a sound tree:"; echo "$out"; failures=$((failures + 1))
  elif [ "$want" = fail ] && [ $rc -ne 1 ]; then
    echo "FAIL $name: the check let a breach through (exit $rc)"; echo "$out"; failures=$((failures + 1))
  elif [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL $name: expected \"$text\" in:"; echo "$out"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

# A small sound tree every case starts from: each layer on the one below.
fresh() {
  tree="$tmp/$1"
  plant src/platform/core/Log.h '#pragma once'
  plant src/platform/render/Texture2D.h '#pragma once' '#include "platform/core/Log.h"'
  plant src/platform/ui/Canvas.h '#pragma once' '#include "platform/render/Texture2D.h"'
  plant src/platform/App.cpp '#include "platform/ui/Canvas.h"'
  plant src/Library/Timer.h '#pragma once' '#include "platform/core/Log.h"'
  plant src/Library/Timer.cpp '#include "Timer.h"' '#include <vector>'
  plant src/Plugins/Ads/AdsManager.h '#include "Library/Timer.h"'
  plant src/Charting/ChartMidi.h '#include "Library/Timer.h"'
  plant src/app/ConfigApp.h '#include "Plugins/Ads/AdsManager.h"' '#include "Charting/ChartMidi.h"'
  plant src/game/GameManager.h '#include "app/ConfigApp.h"'
  plant src/menu/UIMenu.h '#include "game/GameManager.h"'
  plant src/main/main.cpp '#include "menu/UIMenu.h"'
  plant src/tools/tool/ApiCommand.cpp '#include "app/ConfigApp.h"' '#include "Library/Timer.h"'
  plant src/Library/CMakeLists.txt 'tambrel_library(Library DEPS platform)'
  plant src/platform/CMakeLists.txt 'tambrel_library(platform DEPS platform_ui)'
  plant src/platform/ui/CMakeLists.txt 'tambrel_library(platform_ui DEPS platform_render)'
  plant src/platform/render/CMakeLists.txt 'tambrel_library(platform_render DEPS platform_core)'
  plant src/platform/core/CMakeLists.txt 'tambrel_library(platform_core)'
  plant src/app/CMakeLists.txt '# the shell' 'tambrel_library(app DEPS platform Library' '  PRIVATE_DEPS Charting)'
  plant src/Charting/CMakeLists.txt 'tambrel_library(Charting DEPS Library)'
}

fresh sound
expect "a sound tree passes" pass

fresh library-app
plant src/Library/WebService.h '#pragma once' '#include "app/ConfigApp.h"'
expect "Library including app fails" fail 'src/Library/WebService.h:2: includes "app/ConfigApp.h", which reaches up to app'

fresh relative
plant src/Library/Download.cpp '#include "../app/ConfigApp.h"'
expect "a relative include upward fails" fail 'src/Library/Download.cpp:1: includes "../app/ConfigApp.h"'

fresh game-menu
plant src/game/UIManager.cpp '#include "game/GameManager.h"' '  #  include "menu/UIMenu.h"'
expect "the game including the menu fails" fail 'src/game/UIManager.cpp:2'

fresh charting-app
plant src/Charting/AudioChart.cpp '#include "app/ConfigApp.h"'
expect "Charting including app fails" fail 'which reaches up to app'

fresh render-ui
plant src/platform/render/GlRenderer.cpp '#include "platform/ui/Canvas.h"'
expect "render including ui fails" fail 'which reaches up to platform/ui'

fresh core-render
plant src/platform/core/GameObject.cpp '#include "platform/render/Texture2D.h"'
expect "core including render fails" fail 'which reaches up to platform/render'

fresh new-module
plant src/platform/haptics/Rumble.cpp '#include "platform/core/Log.h"'
expect "a platform module without a tier fails" fail 'platform/haptics, a module with no tier'

fresh tool-game
plant src/tools/tool/PlayCommand.cpp '#include "game/GameManager.h"'
expect "a tool including the game fails" fail 'which reaches up to game'

fresh app-tool
plant src/app/Init.cpp '#include "tools/tool/ApiCommand.h"'
expect "app including a tool fails" fail 'which reaches up to the tools'

fresh link-up
plant src/Library/CMakeLists.txt 'tambrel_library(Library DEPS platform' '  PRIVATE_DEPS app)'
expect "Library linking app fails" fail 'src/Library/CMakeLists.txt:1: target Library links app, which reaches up to app'

fresh link-render-ui
plant src/platform/render/CMakeLists.txt 'add_library(platform_render STATIC x.cpp)' 'target_link_libraries(platform_render PUBLIC platform_core PRIVATE platform_ui)'
expect "render linking ui fails" fail 'target platform_render links platform_ui'

fresh commented
plant src/Library/Timer.cpp '// #include "app/ConfigApp.h" stays out' '#include "Timer.h"'
plant src/Library/CMakeLists.txt 'tambrel_library(Library DEPS platform) # not app'
expect "comments and third-party names pass" pass

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
