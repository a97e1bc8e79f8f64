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
  plant src/app/store/ConfigApp.h '#include "Plugins/Ads/AdsManager.h"' '#include "Charting/ChartMidi.h"'
  plant src/game/run/GameManager.h '#include "app/store/ConfigApp.h"'
  plant src/menu/UIMenu.h '#include "game/run/GameManager.h"'
  plant src/main/main.cpp '#include "menu/UIMenu.h"'
  plant src/tools/tool/ApiCommand.cpp '#include "app/store/ConfigApp.h"' '#include "Library/Timer.h"'
  plant src/Library/CMakeLists.txt 'tambrel_library(Library DEPS platform)'
  plant src/platform/CMakeLists.txt 'tambrel_library(platform DEPS platform_ui)'
  plant src/platform/ui/CMakeLists.txt 'tambrel_library(platform_ui DEPS platform_render)'
  plant src/platform/render/CMakeLists.txt 'tambrel_library(platform_render DEPS platform_core)'
  plant src/platform/core/CMakeLists.txt 'tambrel_library(platform_core)'
  plant src/app/services/UserController.h '#pragma once' '#include "app/store/ConfigApp.h"'
  plant src/app/services/UserController.cpp '#include "UserController.h"' '#include "../store/ConfigApp.h"'
  plant src/game/rules/SongClock.h '#pragma once'
  plant src/game/run/GameManager.cpp '#include "game/run/GameManager.h"' '#include "game/rules/SongClock.h"' \
    '#include "app/services/UserController.h"'
  plant src/app/store/CMakeLists.txt 'tambrel_library(app_store DEPS platform Library' '  PRIVATE_DEPS Charting)'
  plant src/app/services/CMakeLists.txt 'tambrel_library(app_services DEPS app_store)'
  plant src/app/CMakeLists.txt '# the shell' 'tambrel_library(app DEPS app_store app_services)'
  plant src/game/rules/CMakeLists.txt 'tambrel_library(game_rules DEPS platform)'
  plant src/game/run/CMakeLists.txt 'tambrel_library(game_run DEPS game_rules app_services)'
  plant src/Charting/CMakeLists.txt 'tambrel_library(Charting DEPS Library)'
}

fresh sound
expect "a sound tree passes" pass

fresh library-app
plant src/Library/WebService.h '#pragma once' '#include "app/store/ConfigApp.h"'
expect "Library including app fails" fail 'src/Library/WebService.h:2: includes "app/store/ConfigApp.h", which reaches up to app'

fresh relative
plant src/Library/Download.cpp '#include "../app/store/ConfigApp.h"'
expect "a relative include upward fails" fail 'src/Library/Download.cpp:1: includes "../app/store/ConfigApp.h"'

fresh game-menu
plant src/game/screens/UIManager.cpp '#include "game/run/GameManager.h"' '  #  include "menu/UIMenu.h"'
expect "the game including the menu fails" fail 'src/game/screens/UIManager.cpp:2'

fresh charting-app
plant src/Charting/AudioChart.cpp '#include "app/store/ConfigApp.h"'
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
plant src/tools/tool/PlayCommand.cpp '#include "game/run/GameManager.h"'
expect "a tool including the game fails" fail 'which reaches up to game'

fresh app-tool
plant src/app/startup/Init.cpp '#include "tools/tool/ApiCommand.h"'
expect "app including a tool fails" fail 'which reaches up to the tools'

fresh link-up
plant src/Library/CMakeLists.txt 'tambrel_library(Library DEPS platform' '  PRIVATE_DEPS app)'
expect "Library linking app fails" fail 'src/Library/CMakeLists.txt:1: target Library links app, which reaches up to app'

fresh link-render-ui
plant src/platform/render/CMakeLists.txt 'add_library(platform_render STATIC x.cpp)' 'target_link_libraries(platform_render PUBLIC platform_core PRIVATE platform_ui)'
expect "render linking ui fails" fail 'target platform_render links platform_ui'

fresh room-up
plant src/app/store/Stored.cpp '#include "app/store/ConfigApp.h"' '#include "app/services/UserController.h"'
expect "a room including a room above it fails" fail 'src/app/store/Stored.cpp:2: includes "app/services/UserController.h", which reaches up to app/services'

fresh game-room-up
plant src/game/rules/SongClock.cpp '#include "SongClock.h"' '#include "game/run/GameManager.h"'
expect "a game room including the run above it fails" fail 'src/game/rules/SongClock.cpp:2: includes "game/run/GameManager.h", which reaches up to game/run'

fresh room-relative-up
plant src/app/store/Stored.cpp '#include "../services/UserController.h"'
expect "a relative include up to another room fails" fail 'src/app/store/Stored.cpp:1: includes "../services/UserController.h", which reaches up to app/services'

fresh room-link-up
plant src/app/store/CMakeLists.txt 'tambrel_library(app_store DEPS platform app_services)'
expect "a room linking a room above it fails" fail 'target app_store links app_services, which reaches up to app/services'

fresh room-link-all
plant src/game/rules/CMakeLists.txt 'tambrel_library(game_rules DEPS platform game)'
plant src/game/CMakeLists.txt 'tambrel_library(game DEPS game_rules game_run)'
expect "a room linking its layer's library of rooms fails" fail 'target game_rules links game, which reaches up to game, the library of all its rooms'

fresh outside-rooms
plant src/app/Stray.cpp '#include "app/store/ConfigApp.h"'
expect "a source outside the rooms fails" fail 'src/app/Stray.cpp: sits in src/app itself, outside its rooms'

fresh new-room
plant src/game/widgets/Knob.cpp '#include "game/rules/SongClock.h"'
expect "a room the order does not name fails" fail 'game/widgets, a room with no place'

fresh commented
plant src/Library/Timer.cpp '// #include "app/store/ConfigApp.h" stays out' '#include "Timer.h"'
plant src/Library/CMakeLists.txt 'tambrel_library(Library DEPS platform) # not app'
expect "comments and third-party names pass" pass

[ $failures -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
